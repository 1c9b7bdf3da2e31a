/*
 * Searches an image for the outline of a document and keeps the result for later reads. process()
 * takes the side boxes and working scale, runs the edge search, and turns four found edges into
 * corners in the input's pixels. getDocument() and getProcessedImage() read what the last
 * process() stored, and configure() has to come before it, because process() starts by checking
 * the configuration.
 */
#include "vel/xqpx/detection/FARDetector/far_detector_detail.h"

#include "vel/xqpx/Helpers/thread_pool.h"
#include "vel/xqpx/core/geometry.h"

namespace tavex::vel::xqpx::detection::detail {

FARDetectorDetail::FARDetectorDetail() = default;

FARDetectorDetail::~FARDetectorDetail() = default;

void FARDetectorDetailConfig::configure(const configuration::Configuration& configuration,
                                        const std::wstring& prefix) {
  frame.configure(configuration, prefix);
  DetectorType = configuration.getWStringValue(prefix + L".DetectorType");
  configuration.tryGetFloatValue(prefix + L".InnerSlopPercent", InnerSlopPercent);
  configuration.tryGetFloatValue(prefix + L".OuterSlopPercent", OuterSlopPercent);
  configuration.tryGetIntValue(prefix + L".MinSlop", MinSlop);
  configuration.tryGetIntValue(prefix + L".AngleDeviation", AngleDeviation);
  configuration.tryGetFloatValue(prefix + L".ScaleFactor", ScaleFactor);
  configuration.tryGetIntValue(prefix + L".LowImageSideLimit", LowImageSideLimit);
  configuration.tryGetIntValue(prefix + L".ConcurrentThreadsCount", ConcurrentThreadsCount);
}

void FARDetectorDetail::configure(const configuration::Configuration& configuration,
                                  const std::wstring& prefix) {
  config.configure(configuration, prefix);
  // The cached boxes are keyed by image size and target frame only, so changed slop settings would
  // go unnoticed unless the cache is dropped here.
  boxes = far::Boxes();
}

void FARDetectorDetail::process(const QpxImage& input) {
  checkConfiguration(config.frame.IsValid(), config.DetectorType, FARDetector::DETECTOR_NAME);
  image = input;
  document = Document();

  float scale = 1;
  far::EdgeDetectionBoxes set = grabDetectionBoxes(image.detail().mat, scale);
  findEdges(set);

  document.name = FARDetector::DETECTOR_NAME;
  for (far::Side side : {far::kTop, far::kRight, far::kBottom, far::kLeft}) {
    document.boundary.confidences.push_back(set.edges[side].confidence());
  }
  const std::vector<float>& confidences = document.boundary.confidences;
  // This mean stands when a side is missing or the corners fail: 0.8, 0.8, 0.8 and 0 give 0.6.
  // Success replaces it with 1.
  document.confidence = 0.25f * (confidences[0] + confidences[1] + confidences[2] + confidences[3]);
  if (!set.edges.areAllEdgesFound()) return;
  document.boundary.corners = findCorners(set);
  if (document.boundary.corners.empty()) return;
  document.confidence = 1.0f;
  // The edges were found in the scaled image; at scale 0.5 the corner (100, 50) becomes (200,
  // 100).
  if (scale < 1) document.boundary.corners = scaleCorners(document.boundary.corners, 1 / scale);
}

QpxImage FARDetectorDetail::getProcessedImage() const {
  // Without corners the caller gets the whole input back.
  if (document.boundary.corners.empty() || document.name.empty()) return image;
  QpxImage cropped;
  cropped.detail().mat = cropToRectangle(image.detail().mat, document.boundary.corners);
  cropped.detail().binary = image.detail().binary;
  return cropped;
}

std::vector<cv::Point2f> FARDetectorDetail::scaleCorners(std::vector<cv::Point2f> corners,
                                                         float factor) {
  for (cv::Point2f& corner : corners) corner *= factor;
  return corners;
}

}  // namespace tavex::vel::xqpx::detection::detail
