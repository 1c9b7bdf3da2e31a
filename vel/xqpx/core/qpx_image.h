// The detection library's image: a shared handle to an 8-bit matrix of 1, 3 or 4 channels (BGR or
// BGRA order) with its resolution. Copies share the pixels and the resolution; clone() is the only
// deep copy.
#pragma once

#include <memory>

#include <opencv2/core/mat.hpp>

#include "vel/xqpx/core/platform_image.h"

namespace tavex::vel::xqpx {

namespace detail {

// The pixel record that all copies of an image share.
struct ImageDetail {
  cv::Mat mat;
  int xDpi = 0;  // 0 when not set
  int yDpi = 0;
  // The picture came from a 1-bit source; a TIFF of it is written with 1 bit per pixel again.
  bool binary = false;
};

}  // namespace detail

class QpxImage {
 public:
  QpxImage();
  // Pixels are not initialised.
  QpxImage(int width, int height, int channels);
  QpxImage(const QpxImage&) = default;
  QpxImage& operator=(const QpxImage&) = default;

  QpxImage clone() const;

  // The pixel record, with its matrix filled from the platform image on first use.
  detail::ImageDetail& detail();
  const detail::ImageDetail& detail() const;

  std::shared_ptr<detail::PlatformImage>& platformDetail() { return m_platform; }
  const std::shared_ptr<detail::PlatformImage>& platformDetail() const { return m_platform; }

  // Empties the picture for every copy.
  void clear();

  int xDpi() const { return m_detail->xDpi; }
  int yDpi() const { return m_detail->yDpi; }
  void xDpi(int dpi) { m_detail->xDpi = dpi; }
  void yDpi(int dpi) { m_detail->yDpi = dpi; }

  int width() const;
  int height() const;
  int channels() const;

 private:
  // Whether the size comes from the platform image rather than the matrix.
  bool onlyOnPlatform() const;

  std::shared_ptr<detail::ImageDetail> m_detail;
  std::shared_ptr<detail::PlatformImage> m_platform;
};

}  // namespace tavex::vel::xqpx
