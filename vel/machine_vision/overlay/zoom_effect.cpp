/*
 * Warps a stored image so that its document's corners move in straight lines to the image's own,
 * over a faded frame. initialize must run before apply, and finish after the last apply, which
 * reads the stored image. Each step is worked out from the start corners, so `progress` may come
 * in any order.
 */
#include "vel/machine_vision/overlay/zoom_effect.h"

#include <opencv2/imgproc.hpp>

#include "vel/machine_vision/geometry/image_ops.h"

namespace tavex::vel::machine_vision {
namespace {

constexpr double kFadeToWhite = 0.3;

cv::Mat faded(const cv::Mat& frame) {
  const cv::Mat white(frame.size(), frame.type(), cv::Scalar(255, 255, 255, 0));
  cv::Mat result;
  cv::addWeighted(frame, 1 - kFadeToWhite, white, kFadeToWhite, 0, result);
  return result;
}

}  // namespace

void ZoomEffect::initialize(const cv::Mat& image, std::vector<cv::Point2f> quadrilateral) {
  ImageOps::orderPoints(quadrilateral);
  m_source = image.clone();
  m_start = std::move(quadrilateral);
}

void ZoomEffect::apply(cv::Mat& frame, double progress) const {
  frame = faded(frame);
  const std::vector<cv::Point2f> end = cornersOfSize(m_source.size());
  std::vector<cv::Point2f> corners = m_start;
  for (size_t i = 0; i < corners.size(); ++i) corners[i] += (end[i] - m_start[i]) * progress;

  cv::Mat warped;
  cv::warpPerspective(m_source, warped, cv::getPerspectiveTransform(m_start, corners),
                      m_source.size());
  cv::Mat document = cv::Mat::zeros(m_source.size(), CV_8UC1);
  cv::fillConvexPoly(document, truncated(corners), 255);
  // `frame` must match the source in size and type, or copyTo allocates it anew, filled with
  // zeros, and the faded background is lost.
  warped.copyTo(frame, document);
}

}  // namespace tavex::vel::machine_vision
