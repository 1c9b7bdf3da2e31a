// Finds the four corners of a page in a photograph or scan from straight-line evidence, and can cut
// the page out.
//
// The search runs on a copy scaled down to about ".DownscaleSizeLow" pixels: twice at one
// resolution (with two thresholds of the line detection) or once at three resolutions, with a
// Hough-line pass where the line-based result is missing or implausible. Corners come back in the
// input's pixels, top-left first and clockwise, with one confidence per edge: confidence i for the
// edge from corner i to corner i + 1.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "vel/configuration/configuration.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/norm_form_line.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/page_segmentation_configuration.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/quad/quadrilateral.h"

namespace tavex::vel::xqpx::detection {

namespace detail {

class PageSegmentationDetail {
 public:
  using LineGroups = std::vector<std::vector<cv::Vec4f>>;

  static constexpr double kMinimumSideRatio = 0.3;
  static constexpr double kCornerToleranceFactor = 0.05;  // of sqrt(width x height)
  static constexpr double kMinimumAreaFraction = 0.05;
  static constexpr double kEdgeAngleTolerance = 2.5;  // degrees
  static constexpr double kHoughThresholdCamera = 0.2;
  static constexpr double kHoughThresholdOther = 0.0005;
  static constexpr float kScannerInnerMargin = 0.01f;  // of the shorter side
  static constexpr float kDeviationFactor = 3.0f;
  static constexpr float kLengthFactor = 0.05f;
  static constexpr double kFloor = 1e-30;
  static constexpr double kDegreesToRadians = 0.017453292519943295;
  static constexpr float kScannerBorderFraction = 0.02f;

  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);
  void process(const cv::Mat& image);

  bool processSingleRes(const cv::Mat& image, bool lineFlag);
  bool processMultiRes(const cv::Mat& image);
  // Works on the stored line groups and working size; the image is not read.
  bool processWithHough(const cv::Mat& image, double area);
  // The edge-map passes, outside the main path.
  void processHOG(const cv::Mat& image);
  void processHOGS(const cv::Mat& image);

  // The index of the largest of the candidates of four corners each, or -1; spreads[j] is the
  // largest distance of corner j of any candidate from the mean corner j.
  static void estimateCorners(const std::vector<cv::Point2f>& points, std::array<float, 4>& spreads,
                              int& index);
  // Cuts the page out into the processed image; false, touching nothing, when the page would be
  // smaller than one pixel.
  bool crop(const cv::Mat& image, const std::vector<cv::Point2f>& corners);
  float hasUniqueAspect(bool& unique) const;
  const cv::Mat& getProcessedImage() const { return m_processedImage; }

  // The tetragon search over one working image.
  bool detectTetragon(const cv::Mat& image, float scale, bool lineFlag, LineGroups& lineGroups,
                      std::vector<cv::Point_<float>>& corners, std::vector<float>& confidences);
  Quadrilateral selectBestTetragon(const cv::Mat& image, LineGroups& lineGroups,
                                   const PageSegmentationConfigurationDetail& configuration,
                                   Quadrilateral& best, bool& found,
                                   std::vector<NormFormLine>& lines) const;
  std::vector<QuadrilateralLines> singleSearchTetragon(
      const cv::Mat& image, LineGroups& lineGroups,
      const PageSegmentationConfigurationDetail& configuration) const;
  std::vector<QuadrilateralLines> parallelSearchTetragon(
      const cv::Mat& image, LineGroups& lineGroups,
      const PageSegmentationConfigurationDetail& configuration) const;
  QuadrilateralLines searchTetragon(int variant, const cv::Mat& image, const LineGroups& lineGroups,
                                    const PageSegmentationConfigurationDetail& configuration) const;
  // The quadrilateral of four given corners in input pixels, each edge a line of its own.
  static Quadrilateral constructTetragon(const std::vector<cv::Point_<float>>& points,
                                         double scale);
  static double Area(const std::vector<cv::Point2f>& corners);
  // The shorter over the longer of the two mid-lines.
  static double AspectRatio(const std::vector<cv::Point2f>& corners);

  const PageSegmentationConfigurationDetail& settings() const { return m_configuration.detail(); }
  PageSegmentationConfigurationDetail& settings() { return m_configuration.detail(); }

  std::vector<cv::Point_<float>> corners;
  std::vector<float> edgeConfidences;
  std::array<std::vector<float>, 3> resolutionConfidences;  // low, middle, high
  double cropScale = 1;
  double workingScale = 1;
  cv::Size workingSize;
  LineGroups lineGroups;

 private:
  // The configured corridor in input pixels, when it names four distinct corners.
  bool corridor(std::vector<cv::Point_<float>>& points) const;
  // Scales the image down to the working size and records the scale.
  cv::Mat workingImage(const cv::Mat& image);
  void chooseBetweenPasses(const cv::Size& view, const std::vector<cv::Point2f>& a,
                           const std::vector<float>& aConfidences,
                           const std::vector<cv::Point2f>& b,
                           const std::vector<float>& bConfidences, const cv::Size& input);
  // The view inside the scanner margin, which is 0 for other images.
  cv::Mat innerView(const cv::Mat& image, int& margin) const;
  // The processed image: the page cut out when asked for and possible, else the input.
  void keepPage(const cv::Mat& image, const cv::Mat& view, int margin);
  void edgeMapPass(const cv::Mat& image, bool merged);
  static std::vector<NormFormLine> edgeMapLines(const cv::Mat& working, bool merged);

  PageSegmentationConfiguration m_configuration;
  cv::Mat m_processedImage;
};

}  // namespace detail

class PageSegmentation {
 public:
  PageSegmentation();

  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);
  // An empty image changes nothing.
  void process(const cv::Mat& image);
  // Shares the pixels.
  cv::Mat getProcessedImage() const;

  const std::vector<cv::Point_<float>>& getCorners() const { return m_corners; }
  const std::vector<float>& getConfidences() const { return m_confidences; }
  detail::PageSegmentationDetail& detail() { return *m_detail; }

 private:
  std::vector<cv::Point_<float>> m_corners;
  std::vector<float> m_confidences;
  std::shared_ptr<detail::PageSegmentationDetail> m_detail;
};

}  // namespace tavex::vel::xqpx::detection
