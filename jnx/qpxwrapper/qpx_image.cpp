// An image's ownership, and its exchange with plain buffers.

#include "jnx/qpxwrapper/qpx_image.h"

#include <algorithm>
#include <cstring>

namespace tavex::jnx::qpxwrapper::native {
namespace {

bool describesPixels(const unsigned char* pixels, int width, int height, int stride) {
  return pixels != nullptr && width > 0 && height > 0 && stride > 0;
}

}  // namespace

QpxImage::QpxImage(QpxImage&& other) noexcept { *this = std::move(other); }

QpxImage& QpxImage::operator=(QpxImage&& other) noexcept {
  if (this == &other) return *this;
  release();
  m_image = std::exchange(other.m_image, {});
  m_ownPixels = std::move(other.m_ownPixels);
  m_ownRowTable = std::move(other.m_ownRowTable);
  m_needsRelease = std::exchange(other.m_needsRelease, false);
  return *this;
}

void QpxImage::release() {
  if (std::exchange(m_needsRelease, false)) Wrap_EQPX_ReleaseImage(&m_image);
  m_ownPixels.reset();
  m_ownRowTable.reset();
  // The geometry goes too: a file reader would take the old channel count for a request.
  m_image = {};
}

void QpxImage::AbandonEqpxMemory() {
  static_cast<void>(m_ownPixels.release());
  static_cast<void>(m_ownRowTable.release());
  m_needsRelease = false;
}

int QpxImage::fromSize(int bits, int channels, int width, int height, int xDpi, int yDpi,
                       bool zeroFill) {
  release();
  const int status =
      Wrap_EQPX_CreateImage(&m_image, bits, channels, width, height, xDpi, yDpi, zeroFill);
  setNeedsRelease();
  if (status < 0) release();
  return status;
}

int QpxImage::fromEqpxImage(const eqpx_image_type* image) {
  if (image == &m_image) return EQPX_IP_SUCCESS;
  release();
  m_image = *image;
  return EQPX_IP_SUCCESS;
}

bool QpxImage::wrap(const eqpx_image_type& layout) {
  m_ownRowTable.reset(static_cast<unsigned char**>(std::calloc(layout.height, sizeof(void*))));
  if (!m_ownRowTable) return false;
  m_image = layout;
  m_image.rows = m_ownRowTable.get();
  for (int y = 0; y < layout.height; ++y)
    m_image.rows[y] = layout.pixels + ptrdiff_t{y} * layout.stride;
  return true;
}

const unsigned char* QpxImage::row(int y) const {
  return m_image.pixels != nullptr ? m_image.pixels + ptrdiff_t{y} * m_image.stride
                                   : m_image.rows[y];
}

void QpxImage::copyRowsTo(unsigned char* target, size_t stride) const {
  for (int y = 0; y < m_image.height; ++y) std::memcpy(target + y * stride, row(y), stride);
}

void QpxImage::copyRowsFrom(const unsigned char* source, size_t stride, size_t rowBytes) {
  for (int y = 0; y < m_image.height; ++y) {
    // Some of the engine's passes read a row's padding, which must not vary from run to run.
    unsigned char* const padding = std::copy_n(source + y * stride, rowBytes, m_image.rows[y]);
    std::fill(padding, m_image.rows[y] + m_image.stride, 0);
  }
}

int QpxImage::fromBuffer(unsigned char* pixels, int width, int height, int stride, int bits,
                         int channels, int xDpi, int yDpi, bool copy) {
  const QpxImage previous = detach();
  if (!describesPixels(pixels, width, height, stride)) return VEQPX_IP_IMAGE_PARAM_ERROR;
  if (copy) {
    const size_t bytes = static_cast<size_t>(height) * stride;
    m_ownPixels.reset(static_cast<unsigned char*>(std::malloc(bytes)));
    if (!m_ownPixels) return kAllocationFailed;
    std::memcpy(m_ownPixels.get(), pixels, bytes);
  }
  const bool wrapped = wrap({.pixels = copy ? m_ownPixels.get() : pixels,
                             .height = height,
                             .width = width,
                             .stride = stride,
                             .channels = channels,
                             .bits = bits,
                             .x_dpi = xDpi,
                             .y_dpi = yDpi});
  return wrapped ? EQPX_IP_SUCCESS : kAllocationFailed;
}

int QpxImage::fromBinaryBuffer(unsigned char* pixels, int width, int height, int stride, int xDpi,
                               int yDpi, bool copy) {
  const QpxImage previous = detach();
  if (!describesPixels(pixels, width, height, stride)) return VEQPX_IP_IMAGE_PARAM_ERROR;
  if (copy) {
    const int status = fromSize(1, 1, width, height, xDpi, yDpi, false);
    if (status >= 0) copyRowsFrom(pixels, stride, std::min(stride, m_image.stride));
    return status;
  }
  const bool aligned = reinterpret_cast<uintptr_t>(pixels) % 4 == 0 && stride % 4 == 0;
  return aligned && fromBuffer(pixels, width, height, stride, 1, 1, xDpi, yDpi, false) >= 0
             ? EQPX_IP_SUCCESS
             : EQPX_IP_MEMORY_ALLOC_ERROR;
}

int QpxImage::toBinaryBuffer(unsigned char** buffer, bool copy) const {
  if (!copy) {
    *buffer = m_image.pixels;
    return EQPX_IP_SUCCESS;
  }
  *buffer = static_cast<unsigned char*>(std::malloc(getBinaryBufferSize()));
  if (*buffer == nullptr) return kAllocationFailed;
  copyRowsTo(*buffer, m_image.stride);
  return EQPX_IP_SUCCESS;
}

}  // namespace tavex::jnx::qpxwrapper::native
