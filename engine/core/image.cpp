/*
 * Allocates, copies, crops and frees the pixel memory behind Image and the C record. New images
 * come from image_create, which checks the format, allocates the rows and sets their padding; the
 * copying routines build on it and then move bytes row by row. An Image frees its record when
 * destroyed unless the pixels are borrowed, in which case take_copy replaces them before the first
 * write. Bad arguments are reported as a Status, but running out of memory throws std::bad_alloc.
 */
#include "engine/core/image.h"

#include <climits>
#include <cstring>
#include <utility>

namespace eqpx {
namespace {

constexpr int kRowAlignment = 4;
constexpr int kMinImageSide = 24;

// Rounds up to a multiple of 4: 303 bytes, a row of 101 colour pixels, become 304.
constexpr int64_t aligned(int64_t bytes) {
  return (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

bool is_supported_depth(int bits) { return bits == 1 || bits == 8 || bits == 24; }
bool is_supported_channel_count(int count) { return count == 1 || count == 3 || count == 4; }

uint8_t* allocate_bytes(size_t size, bool zeroed) {
  return static_cast<uint8_t*>(zeroed ? engine_calloc(1, size) : engine_malloc(size));
}

uint8_t** allocate_row_table(int height) {
  return static_cast<uint8_t**>(engine_calloc(height, sizeof(uint8_t*)));
}

// One block if it can be had; in fragmented memory, a block for each row.
bool allocate_pixels(eqpx_image_type& image, bool zeroed) {
  const size_t stride = image.stride;
  image.rows = allocate_row_table(image.height);
  // Keeps stride * height from overflowing below. On any false return the record may be half
  // built, and the caller must pass it to image_release.
  if (!image.rows || stride > PTRDIFF_MAX / static_cast<size_t>(image.height)) return false;

  image.pixels = allocate_bytes(stride * image.height + 1, zeroed);
  if (image.pixels) {
    for (int y = 0; y < image.height; ++y) image.rows[y] = image.pixels + y * stride;
    return true;
  }

  image.separate_rows = allocate_row_table(image.height);
  if (!image.separate_rows) return false;
  // The loop counts in the record itself, so if row 5 can't be had, separate_row_count is 5 and
  // image_release frees rows 0 to 4.
  for (int& y = image.separate_row_count; y < image.height; ++y) {
    image.rows[y] = image.separate_rows[y] = allocate_bytes(stride, zeroed);
    if (!image.rows[y]) return false;
  }
  return true;
}

// Byte-wise passes read past the last pixel, so the end of a row is never left to chance.
void whiten_padding(MutableImageView image) {
  // Starts at the last byte that carries pixels, because in a 1-bit row it may also hold padding
  // bits. A 1-bit row 10 pixels wide has 2 such bytes and a stride of 4, so bytes 1 to 3 turn
  // white. Call it only before the pixels are written.
  const int from = image.row_bytes() - 1;
  for (int y = 0; y < image.height(); ++y) {
    std::memset(image.row(y) + from, kWhite, image.stride() - from);
  }
}

// The destination sets the number of rows. The two must not overlap, and the caller must make sure
// that `bytes` fits both rows.
void copy_rows(ImageView source, int first_row, int first_byte, MutableImageView destination,
               int bytes) {
  for (int y = 0; y < destination.height(); ++y) {
    std::memcpy(destination.row(y), source.row(first_row + y) + first_byte, bytes);
  }
}

}  // namespace

// Only `rows` moves on; `pixels` still points to the whole block, so the band's record must never
// be released. The range isn't checked.
ImageView ImageView::band(int first, int last) const {
  eqpx_image_type part = record_;
  part.rows += first;
  part.height = last - first + 1;
  return ImageView(part);
}

Image& Image::operator=(Image&& other) noexcept {
  if (this == &other) return *this;
  eqpx_image_type old = std::exchange(record_, std::exchange(other.record_, {}));
  // Takes over the other's flag and tests the old one: pixels that were borrowed are dropped, not
  // freed.
  if (!std::exchange(borrowed_, std::exchange(other.borrowed_, false))) image_release(old);
  return *this;
}

Image::~Image() {
  if (!borrowed_) image_release(record_);
}

Image Image::adopt(const eqpx_image_type& record) {
  Image image;
  image.record_ = record;
  return image;
}

eqpx_image_type Image::release() {
  // The caller will free the record, so it must never receive a lender's pixels.
  own_pixels();
  return std::exchange(record_, {});
}

Image Image::borrow(ImageView lender) {
  Image image;
  if (lender.empty()) return image;
  image.record_ = lender.record();
  image.borrowed_ = true;
  return image;
}

// The old record is overwritten without being freed, as it belongs to the lender. If the copy
// fails, the image goes on borrowing.
void Image::take_copy() {
  Image copy = image_create_copy(*this);
  if (copy.empty()) throw std::bad_alloc();
  record_ = copy.release();
  borrowed_ = false;
}

Status image_create(Image& image, const ImageFormat& format, Fill fill, int min_stride) {
  if (!is_supported_depth(format.bits)) return Status::kImageParam;
  if (!is_supported_channel_count(format.channels)) return Status::kBadChannel;
  if (format.width <= 0 || format.height <= 0) return Status::kImageParam;
  const int64_t stride = aligned(std::max<int64_t>(format.row_bytes(), min_stride));
  if (stride > INT_MAX) return Status::kImageParam;

  eqpx_image_type record = {.height = format.height,
                            .width = format.width,
                            .stride = static_cast<int>(stride),
                            .channels = format.channels,
                            .bits = format.bits,
                            .x_dpi = format.x_dpi,
                            .y_dpi = format.y_dpi};
  // The checks above leave `image` as it was; from here on its old pixels are gone, even if the
  // allocation throws.
  image = {};
  // True only for a fill of 0, not for a missing one; zeroed memory then needs no further pass.
  if (!allocate_pixels(record, fill == 0)) {
    image_release(record);
    throw std::bad_alloc();
  }
  image = Image::adopt(record);
  if (!fill) whiten_padding(image);
  if (fill && fill != 0) image_fill_bytes(image, *fill);
  return Status::kOk;
}

Image make_image(const ImageFormat& format, Fill fill) {
  Image image;
  static_cast<void>(image_create(image, format, fill));  // Stays empty on failure.
  return image;
}

Image image_create_copy(ImageView source) {
  if (source.empty()) return {};
  Image copy = make_image(source.format());
  // Strides can differ. From a gray source 10 wide with stride 10, 10 bytes are copied and the
  // copy's last 2 stay white.
  copy_rows(source, 0, 0, copy, std::min(copy.stride(), source.stride()));
  return copy;
}

int64_t default_stride(const ImageFormat& format) { return aligned(format.row_bytes()); }

Image image_create_like(ImageView source, Fill fill) {
  Image image;
  static_cast<void>(image_create(image, source.format(), fill, source.stride()));
  return image;
}

Status image_create_from_rect(ImageView source, Rect rect, Image& image) {
  if (source.empty() || rect.empty() || !source.bounds().contains(rect)) return Status::kImageParam;
  // 1-bit rows are copied by whole bytes. A left edge of 13 becomes 8, and the part grows 5 pixels
  // wider.
  if (source.is_bitonal()) rect.left &= ~7;

  // `source` may view `image`, so the old pixels must last until the copy is done.
  Image part;
  EQPX_TRY(image_create(part, source.format().sized(rect.width(), rect.height())));
  const int first_byte = source.is_bitonal() ? rect.left / 8 : rect.left * source.channels();
  // 1-bit rows bring the source's bits beyond the right edge along, but never read past its row:
  // with stride 8 and left 40, only 3 bytes remain.
  const int bytes = source.is_bitonal() ? std::min(part.stride(), source.stride() - first_byte)
                                        : part.row_bytes();
  copy_rows(source, rect.top, first_byte, part, bytes);
  image = std::move(part);
  return Status::kOk;
}

namespace {

// Whether each row lies at its place in one block, as image_create leaves them.
bool has_rows_in_order(const eqpx_image_type& record) {
  if (!record.pixels) return false;
  for (int y = 0; y < record.height; ++y) {
    if (record.rows[y] != record.pixels + int64_t{y} * record.stride) return false;
  }
  return true;
}

}  // namespace

Status image_crop(Image& image, Rect rect) {
  // Moving rows in place needs memory of its own, a single block and pixels of whole bytes; all
  // other images, empty ones included, go through a copy.
  if (image.empty() || image.is_borrowed() || image.is_bitonal() ||
      !has_rows_in_order(image.record())) {
    return image_create_from_rect(image, rect, image);
  }
  if (rect.empty() || !image.bounds().contains(rect)) return Status::kImageParam;
  // Nothing owns the record until adopt() takes it back, so no step in between may return early or
  // throw.
  eqpx_image_type record = image.release();
  const ImageFormat format = ImageView(record).format().sized(rect.width(), rect.height());
  const int64_t stride = default_stride(format);
  const int bytes = static_cast<int>(format.row_bytes());
  const int first_byte = rect.left * format.channels;
  // Each row moves to an address no later than its own, so the rows above it are already read.
  for (int y = 0; y < format.height; ++y) {
    uint8_t* row = record.pixels + y * stride;
    // In a gray image of stride 100, cropping 50 columns from (10, 5) moves byte 510 to 0 and,
    // with the new stride of 52, byte 610 to 52. Source and target can overlap, hence memmove.
    std::memmove(row, record.rows[rect.top + y] + first_byte, bytes);
    std::memset(row + bytes, kWhite, stride - bytes);
  }
  for (int y = 0; y < format.height; ++y) record.rows[y] = record.pixels + y * stride;
  record.width = format.width;
  record.height = format.height;
  record.stride = static_cast<int>(stride);
  image = Image::adopt(record);
  return Status::kOk;
}

Status image_copy_pixels(ImageView source, MutableImageView destination) {
  // The formats include the resolution, so images that differ only in dpi are refused. Padding is
  // copied too, which is why the source's stride must suffice.
  if (source.format() != destination.format() || destination.stride() > source.stride()) {
    return Status::kImageParam;
  }
  copy_rows(source, 0, 0, destination, destination.stride());
  return Status::kOk;
}

void image_fill_bytes(MutableImageView image, uint8_t value) {
  for (int y = 0; y < image.height(); ++y) std::memset(image.row(y), value, image.stride());
}

void image_init(eqpx_image_type& record) {
  record.pixels = nullptr;
  record.separate_rows = record.rows = nullptr;
}

// Pixels are freed through `separate_rows` or `pixels`, never through `rows`, which only points
// into them. Other copies of the record are left dangling.
void image_release(eqpx_image_type& record) {
  if (record.separate_rows) {
    for (int y = 0; y < record.separate_row_count; ++y) engine_free(record.separate_rows[y]);
  }
  engine_free(record.separate_rows);
  engine_free(record.pixels);
  engine_free(record.rows);
  image_init(record);
}

Status image_check_params(const DpiLimits& limits, ImageView image) {
  const Interval valid_dpi = {limits.min_valid_dpi, limits.max_valid_dpi};
  // One valid resolution is enough: with limits of 100 and 600, an image of 50 by 200 dpi passes.
  if (limits.stop_on_invalid_dpi && !valid_dpi.contains(image.x_dpi()) &&
      !valid_dpi.contains(image.y_dpi())) {
    return Status::kBadDpi;
  }
  if (std::min(image.width(), image.height()) < kMinImageSide) return Status::kBadWidthHeight;
  if (!is_supported_channel_count(image.channels()) || !is_supported_depth(image.bits())) {
    return Status::kBadChannel;
  }
  // Every routine takes the one from the other, so they must agree.
  if (image.is_color() != (image.channels() > 1)) return Status::kBadChannel;
  return image.format().row_bytes() > image.stride() ? Status::kBadLineWidth : Status::kOk;
}

}  // namespace eqpx
