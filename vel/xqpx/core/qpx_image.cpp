/*
 * Implements the shared image handle. Pixels are reached through detail(), which fills an empty
 * matrix from the platform image, while the size getters ask that image directly and so avoid the
 * fill.
 */
#include "vel/xqpx/core/qpx_image.h"

#include <opencv2/core.hpp>

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx {

QpxImage::QpxImage()
    : m_detail(std::make_shared<detail::ImageDetail>()),
      m_platform(detail::PlatformImage::create()) {}

QpxImage::QpxImage(int width, int height, int channels) : QpxImage() {
  XQPX_CHECK(width > 0);
  XQPX_CHECK(height > 0);
  XQPX_CHECK(channels == 1 || channels == 3 || channels == 4);
  try {
    m_detail->mat.create(height, width, CV_8UC(channels));
  } catch (const cv::Exception&) {
    XQPX_ERROR(core::kErrorImage, "Could not create image.");
  }
}

QpxImage QpxImage::clone() const {
  QpxImage copy;
  // Going through detail() fills the matrix first, so a picture held only by the platform image is
  // copied too.
  const detail::ImageDetail& source = detail();
  copy.m_detail->mat = source.mat.clone();
  copy.m_detail->xDpi = source.xDpi;
  copy.m_detail->yDpi = source.yDpi;
  copy.m_detail->binary = source.binary;
  copy.m_platform = m_platform->clone();
  return copy;
}

const detail::ImageDetail& QpxImage::detail() const {
  // With PlatformImageDetail, isEmpty() is always true, so the record is returned as it is, even
  // with an empty matrix.
  if (!m_detail->mat.empty() || m_platform->isEmpty()) return *m_detail;
  std::lock_guard lock(m_platform->fillMutex());
  if (m_detail->mat.empty()) m_detail->mat = m_platform->getCVMat();
  return *m_detail;
}

detail::ImageDetail& QpxImage::detail() {
  // std::as_const picks the const overload; without it this function would call itself. Casting
  // const away is allowed because the record itself is not a const object.
  return const_cast<detail::ImageDetail&>(std::as_const(*this).detail());
}

void QpxImage::clear() {
  // The shared record is changed in place instead of being replaced, which is how the other copies
  // see it. A cv::Mat taken earlier keeps its pixels, since only this reference is dropped.
  m_detail->mat = cv::Mat();
  m_detail->xDpi = 0;
  m_detail->yDpi = 0;
  m_detail->binary = false;
  m_platform->clear();
}

bool QpxImage::onlyOnPlatform() const { return m_detail->mat.empty() && !m_platform->isEmpty(); }

int QpxImage::width() const {
  return onlyOnPlatform() ? m_platform->size().width : detail().mat.cols;
}

int QpxImage::height() const {
  return onlyOnPlatform() ? m_platform->size().height : detail().mat.rows;
}

int QpxImage::channels() const {
  return onlyOnPlatform() ? m_platform->channels() : detail().mat.channels();
}

}  // namespace tavex::vel::xqpx
