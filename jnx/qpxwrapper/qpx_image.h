// An image of the engine that knows who owns its memory, filled from and handed out as matrices,
// buffers and files. For one thread at a time.
//
// Statuses are 0 or a negative code for Qpx::error. Every "from" call gives up what the image held,
// also when it fails. Pixels are laid out as eqpx_image_type describes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <opencv2/core/mat.hpp>
#include <string>
#include <utility>

#include "jnx/qpxwrapper/forwarders.h"

namespace tavex::jnx::qpxwrapper::native {

class QpxImage {
 public:
  static constexpr int kDefaultDpi = 100;

  QpxImage() = default;
  // Moving leaves `other` empty.
  QpxImage(QpxImage&& other) noexcept;
  QpxImage& operator=(QpxImage&& other) noexcept;
  ~QpxImage() { release(); }

  void release();

  int fromSize(int bits, int channels, int width, int height, int xDpi, int yDpi, bool zeroFill);

  // The first page. Colour comes with four channels, opaque unless a PNG file says otherwise.
  int fromFile(const std::string& path);
  int fromFile(const std::wstring& path);

  // The type follows the extension. Throws std::runtime_error for a quality outside 1 to 100.
  int toFile(const std::string& path, int quality) const;
  int toFile(const std::wstring& path, int quality) const;
  // An EQPX_FILE_ code; JPEG for anything but "tif", "tiff", "bmp" and "png", in any case.
  static int toFileType(std::string extension);
  // Allocates `*size` bytes and encodes into them; `*size` becomes the length. The caller frees
  // `*buffer` with free(), also after a failure.
  int toFileBuffer(unsigned char** buffer, int* size, const std::string& extension) const;

  // Takes a matrix of 8-bit elements. Without `copy` the image borrows its pixels where their
  // layout suits the engine, and the matrix must outlive that use. `packBinary` makes a 1-bit
  // image.
  int fromMat(const cv::Mat& mat, bool copy, bool packBinary, int dpi);
  // Elements that are not 0 become white.
  int createPackedBinaryImage(const cv::Mat& mat, int dpi = kDefaultDpi);
  // Without `clone` the matrix borrows the image's pixels. A 1-bit image is unpacked to 0 and 255.
  int toMat(cv::Mat& mat, bool clone) const;

  // Without `copy` the image borrows the caller's pixels.
  int fromBuffer(unsigned char* pixels, int width, int height, int stride, int bits, int channels,
                 int xDpi, int yDpi, bool copy);
  // Packed 1-bit rows. To be borrowed, their address and stride must be multiples of 4.
  int fromBinaryBuffer(unsigned char* pixels, int width, int height, int stride, int xDpi, int yDpi,
                       bool copy);
  // The pixel block itself, or a copy of it that the caller frees with free().
  int toBinaryBuffer(unsigned char** buffer, bool copy) const;
  int64_t getBinaryBufferSize() const { return int64_t{m_image.height} * m_image.stride; }

  // Borrows the record's memory.
  int fromEqpxImage(const eqpx_image_type* image);

  // Takes over what `call(eqpx_image_type* output)`, an engine call that reads `source`, leaves in
  // an empty record, and returns its status. `source` may be this image, which a failure spares.
  template <class EngineCall>
  int receive(const QpxImage& source, EngineCall call) {
    QpxImage output;
    output.setNeedsRelease();
    const int status = call(output.Image());
    if (status >= 0 || &source != this) *this = std::move(output);
    return status;
  }

  eqpx_image_type* Image() { return &m_image; }
  const eqpx_image_type* Image() const { return &m_image; }

  // All 0 for an empty image.
  int getWidth() const { return m_image.width; }
  int getHeight() const { return m_image.height; }
  int getDPI() const { return m_image.x_dpi; }
  int getBitDepth() const { return m_image.bits; }

  // Another owner has taken the memory.
  void AbandonEqpxMemory();
  // The engine has filled the released record through Image().
  void setNeedsRelease() { m_needsRelease = true; }

 private:
  // Blocks are from malloc, so that they can be handed to owners written in C.
  struct Free {
    void operator()(void* block) const { std::free(block); }
  };

  // Empties the image. Its memory, which a filling call may still be reading, lives in the result.
  QpxImage detach() { return std::move(*this); }
  // Makes the record `layout`, with a row table of our own; false without memory for that.
  bool wrap(const eqpx_image_type& layout);
  const unsigned char* row(int y) const;
  void copyRowsTo(unsigned char* target, size_t stride) const;
  void copyRowsFrom(const unsigned char* source, size_t stride, size_t rowBytes);
  void makeOpaque();

  eqpx_image_type m_image{};
  std::unique_ptr<unsigned char, Free> m_ownPixels;
  std::unique_ptr<unsigned char*, Free> m_ownRowTable;
  bool m_needsRelease = false;  // The record's memory is the engine's.
};

}  // namespace tavex::jnx::qpxwrapper::native
