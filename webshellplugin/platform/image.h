// The platform's in-memory picture: 8-bit pixels in rows, shared between copies, so that a
// picture moves between kit, store and result without copying its pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace webshell::platform {

enum class PixelFormat { Gray8 = 1, Rgb8 = 3, Rgba8 = 4 };  // Value: bytes per pixel.

class PlatformImage {
 public:
  PlatformImage() = default;
  PlatformImage(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels,
                double scale = 1, int orientation = 0)
      : width_(width),
        height_(height),
        format_(format),
        scale_(scale),
        orientation_(orientation),
        pixels_(std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels))) {}

  int width() const { return width_; }
  int height() const { return height_; }
  PixelFormat format() const { return format_; }
  int channels() const { return static_cast<int>(format_); }
  std::size_t stride() const { return static_cast<std::size_t>(width_) * channels(); }
  double scale() const { return scale_; }
  int orientation() const { return orientation_; }  // 0 up; as the photo library reports it
  const std::uint8_t* pixels() const { return pixels_ ? pixels_->data() : nullptr; }
  bool empty() const { return width_ <= 0 || height_ <= 0 || !pixels_; }

 private:
  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::Rgba8;
  double scale_ = 1;
  int orientation_ = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> pixels_;
};

}  // namespace webshell::platform
