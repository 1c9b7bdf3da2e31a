// Finds one document of any kind, anywhere in the frame, as the largest shape of a segmentation.
#pragma once

#include <string_view>

#include "vel/machine_vision/detectors/document_detector.h"
#include "vel/machine_vision/detectors/generic/image_segmentor.h"

namespace tavex::vel::machine_vision {

struct GenericSingleDetectorConfig {
  // Every key is required.
  void initialize(const Configuration& configuration, const std::wstring& prefix);

  float RelativeAreaRatio1 = 0;    // Has no effect.
  float RelativeAreaRatio2 = 0;    // A document covers more than this share of the frame.
  bool IsCornerDetection = false;  // Fit four sides, which follow perspective, not a rectangle.
  // A document that comes this near the border, as a share of the width or height, is partial.
  float RelativeImageMarginX = 0;
  float RelativeImageMarginY = 0;
};

// Answers each frame with one result, whose corners run clockwise from the top left and whose edges
// are confident when the document is whole. It ignores the switches.
class GenericSingleDetector : public DocumentDetector {
 public:
  static constexpr std::wstring_view DETECTOR_NAME_GENERIC_SINGLE = L"GenericSingleDetector";

  std::wstring getName() const override { return std::wstring(DETECTOR_NAME_GENERIC_SINGLE); }
  void initialize(const Configuration& configuration, const std::wstring& prefix) override;
  void processFrame(const cv::Mat& frame, const ReferenceFeatureConfig& switches) override;
  // The segmentation; empty before the first frame and after one without contrast.
  cv::Mat getProcessedImage() const override { return m_segmentation; }
  std::vector<DetectedDocument> Documents() const override { return m_documents; }

  // The corners of the rectangle around the last document; all (0, 0) when there was none.
  std::vector<cv::Point2f> getCorners() const;
  // The fitted corners where there are any, and those of the rectangle otherwise.
  std::vector<cv::Point2f> getBestCorners() const;

 private:
  // What one frame shows, in the pixels of its segmentation.
  struct Shape {
    DetectedDocumentBoundary::DetectedBoundaryType type = DetectedDocumentBoundary::NOT_FOUND;
    cv::RotatedRect rectangle;
    std::vector<cv::Point2f> fittedCorners;  // Empty without a fit.
  };

  Shape findSingleContour(const cv::Mat& segmentation) const;
  bool reachesMargin(const std::vector<cv::Point2f>& corners, cv::Size2f size) const;
  std::vector<cv::Point2f> inFramePixels(std::vector<cv::Point2f> corners) const;

  GenericSingleDetectorConfig m_config;
  ImageSegmentor m_segmentor;
  cv::Mat m_segmentation;
  Shape m_shape;
  std::vector<DetectedDocument> m_documents;
};

}  // namespace tavex::vel::machine_vision
