// Images: an owning Image, and the borrowed ImageView and MutableImageView that routines take.
// The pixel layout is that of eqpx_image_type. Rows need not be contiguous: reach each by row().
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>

#include "engine/core/geometry.h"
#include "engine/core/memory.h"
#include "engine/core/status.h"

namespace eqpx {

inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kWhite = 255;

// Painted into a gray image, a colour gives its red.
struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  static constexpr Rgb gray(uint8_t level) { return {level, level, level}; }
  bool operator==(const Rgb&) const = default;
};

// All that is needed to create an image. Derive one from another:
// `source.format().sized(width, height).as_gray()`.
struct ImageFormat {
  int width = 0;
  int height = 0;
  int bits = 8;
  int channels = 1;
  int x_dpi = 0;
  int y_dpi = 0;

  constexpr ImageFormat sized(int new_width, int new_height) const {
    return {new_width, new_height, bits, channels, x_dpi, y_dpi};
  }
  constexpr ImageFormat at_dpi(int x, int y) const { return {width, height, bits, channels, x, y}; }
  constexpr ImageFormat as_bitonal() const { return {width, height, 1, 1, x_dpi, y_dpi}; }
  constexpr ImageFormat as_gray() const { return {width, height, 8, 1, x_dpi, y_dpi}; }
  constexpr ImageFormat as_color(int count = 3) const {
    return {width, height, 24, count, x_dpi, y_dpi};
  }

  // The bytes of a row that carry pixels.
  constexpr int64_t row_bytes() const {
    return channels == 1 && bits != 8 ? (int64_t{width} + 7) / 8 : int64_t{width} * channels;
  }

  bool operator==(const ImageFormat&) const = default;
};

// What an image and its views can all be asked.
class ImageBase {
 public:
  bool empty() const { return record_.rows == nullptr; }
  int width() const { return record_.width; }
  int height() const { return record_.height; }
  int stride() const { return record_.stride; }
  int channels() const { return record_.channels; }
  int bits() const { return record_.bits; }
  int x_dpi() const { return record_.x_dpi; }
  int y_dpi() const { return record_.y_dpi; }

  bool is_bitonal() const { return bits() == 1; }
  bool is_gray() const { return bits() == 8; }
  bool is_color() const { return bits() == 24; }

  int extent(Axis axis) const { return axis == Axis::kHorizontal ? width() : height(); }
  int dpi(Axis axis) const { return axis == Axis::kHorizontal ? x_dpi() : y_dpi(); }
  Rect bounds() const { return {0, 0, width() - 1, height() - 1}; }
  ImageFormat format() const { return {width(), height(), bits(), channels(), x_dpi(), y_dpi()}; }
  int row_bytes() const { return static_cast<int>(format().row_bytes()); }

  // On a view, this changes the view alone.
  void set_dpi(int x, int y) { record_.x_dpi = x, record_.y_dpi = y; }

  // The C record, still owned by whoever owned it.
  const eqpx_image_type& record() const { return record_; }

 protected:
  ImageBase() = default;
  explicit ImageBase(const eqpx_image_type& record) : record_(record) {}

  eqpx_image_type record_{};
};

// Borrows pixels for reading. In a hot loop keep width() and the like in locals: a byte written
// through a pointer might, for all the compiler knows, have changed them.
class ImageView : public ImageBase {
 public:
  ImageView() = default;
  ImageView(const ImageBase& image) : ImageBase(image) {}
  explicit ImageView(const eqpx_image_type& record) : ImageBase(record) {}

  const uint8_t* row(int y) const { return record_.rows[y]; }

  // The first byte of a pixel; not for 1-bit images.
  const uint8_t* pixel(int x, int y) const { return row(y) + x * channels(); }

  // The rows `first` to `last` as an image of their own.
  ImageView band(int first, int last) const;
};

class Image;

// Borrows pixels for writing.
class MutableImageView : public ImageBase {
 public:
  MutableImageView() = default;
  MutableImageView(Image& image);
  explicit MutableImageView(const eqpx_image_type& record) : ImageBase(record) {}

  uint8_t* row(int y) const { return record_.rows[y]; }
  uint8_t* pixel(int x, int y) const { return row(y) + x * channels(); }
  MutableImageView band(int first, int last) const {
    return MutableImageView(ImageView(*this).band(first, last).record());
  }
};

// Owns its pixels. It moves; a copy must be asked for with image_create_copy.
//
// It may instead borrow pixels that its caller owns, such as a host's photograph, so that steps
// that only read them need no copy. Then every way of reaching them for writing (the non-const
// row() and pixel(), a MutableImageView, release()) first gives it a copy of its own, and the
// lender's pixels are never written. The lender's pixels must outlive the image.
class Image : public ImageBase {
 public:
  Image() = default;
  Image(Image&& other) noexcept : ImageBase(other.record_), borrowed_(other.borrowed_) {
    other.record_ = {};
    other.borrowed_ = false;
  }
  Image& operator=(Image&& other) noexcept;
  ~Image();

  // Takes over, or gives up, the memory of a record that the engine allocated.
  static Image adopt(const eqpx_image_type& record);
  [[nodiscard]] eqpx_image_type release();

  // Reads the pixels of `lender` until asked for writable ones.
  static Image borrow(ImageView lender);
  bool is_borrowed() const { return borrowed_; }

  // Copies borrowed pixels into memory of its own; owned ones stay where they are.
  void own_pixels() {
    if (borrowed_) [[unlikely]]
      take_copy();
  }

  uint8_t* row(int y) {
    own_pixels();
    return record_.rows[y];
  }
  const uint8_t* row(int y) const { return record_.rows[y]; }
  uint8_t* pixel(int x, int y) { return row(y) + x * channels(); }
  const uint8_t* pixel(int x, int y) const { return row(y) + x * channels(); }

 private:
  void take_copy();

  bool borrowed_ = false;
};

inline MutableImageView::MutableImageView(Image& image) : ImageBase((image.own_pixels(), image)) {}

// For optional companions of a page, such as masks: left out, or of its size and this depth.
inline bool is_absent_or_like(ImageView image, ImageView page, int bits) {
  return image.empty() || (image.bits() == bits && image.bounds() == page.bounds());
}

// The value for every byte of a new image; without one the pixels are left unset.
using Fill = std::optional<uint8_t>;

// Replaces `image`, freeing its old pixels first. kImageParam for a bad size or depth, kBadChannel
// for a bad channel count.
Status image_create(Image& image, const ImageFormat& format, Fill fill = {}, int min_stride = 0);

// The same for a format that is known to be good, such as that of an existing image at another
// depth. A bad format gives an empty image.
Image make_image(const ImageFormat& format, Fill fill = {});

Image image_create_copy(ImageView source);

// The stride that image_create gives a format when no larger one is asked for.
int64_t default_stride(const ImageFormat& format);

// An image of the source's format and at least its stride.
Image image_create_like(ImageView source, Fill fill = {});

// Copies a part of `source`, which may be `image` itself; kImageParam unless it lies inside. In a
// 1-bit image the left edge is first rounded down to a multiple of 8.
Status image_create_from_rect(ImageView source, Rect rect, Image& image);

// Keeps only `rect` of `image`, with the bytes that image_create_from_rect gives. An image with
// pixels of its own in one block keeps them, the rows moved up and the block's end left unused.
Status image_crop(Image& image, Rect rect);

// kImageParam unless the formats agree and the source's stride is at least the destination's.
Status image_copy_pixels(ImageView source, MutableImageView destination);

// Sets every byte, padding included.
void image_fill_bytes(MutableImageView image, uint8_t value);

// Empties a C record without freeing, and frees and empties it.
void image_init(eqpx_image_type& record);
void image_release(eqpx_image_type& record);

struct DpiLimits {
  int min_valid_dpi = 0;
  int max_valid_dpi = 0;
  int default_dpi = 0;
  bool stop_on_invalid_dpi = false;
};

// Checks an image from outside: resolution, size (24 x 24 at least), depth and stride.
Status image_check_params(const DpiLimits& limits, ImageView image);

}  // namespace eqpx
