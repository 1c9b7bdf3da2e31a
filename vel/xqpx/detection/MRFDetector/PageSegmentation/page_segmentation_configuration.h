// The settings of the line-based page segmentation, read under a caller's prefix, and the gradient
// field that the line segmentation hands from its preparation to its segment search.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "vel/configuration/configuration.h"

namespace tavex::vel::xqpx::detection {

namespace detail {

// Every key is optional; a missing one keeps its default. Constructing one switches OpenCV's
// OpenCL acceleration off for the whole process, so that every stage runs on the CPU.
struct PageSegmentationConfigurationDetail {
  PageSegmentationConfigurationDetail();

  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);

  double relativeAspectRatioError = 0.1;
  int downscaleSizeLow = 240000;    // pixels of the working image
  int downscaleSizeHigh = 1254528;  // pixels of the finest image of the multi-resolution pass
  double miniLengthThreshold = 0.1;
  int maxAngleDeviation = 10;  // degrees
  double binThreshold = 0.05;
  double lineGroupThreshold = 1.5;
  bool cropImage = false;
  std::vector<float> corridorFourCornersXs;  // input-image pixels
  std::vector<float> corridorFourCornersYs;
  // Short side over long side, each in (0, 1]; {-1} when no ratio is expected.
  std::vector<float> aspectRatios{-1.0f};
  double corridorMargin = 0.3;
  double corridorMaxAngleDeviation = 0.75;  // degrees
  int mode = 0;  // 0: two single-resolution passes, 1: three resolutions, else no search
  bool useCorridor = false;
  bool useAngleInRanking = true;
  bool returnScaledImage = false;
  int speedMode = 2;
  bool useMultiCores = true;
  bool mobileImage = false;
  bool scannerImage = false;
  bool unknownImage = true;  // read and kept; no stage consults it
  bool doSecondPassSearch = true;
};

}  // namespace detail

class PageSegmentationConfiguration {
 public:
  PageSegmentationConfiguration();

  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);

  detail::PageSegmentationConfigurationDetail& detail() { return *m_detail; }
  const detail::PageSegmentationConfigurationDetail& detail() const { return *m_detail; }

 private:
  std::shared_ptr<detail::PageSegmentationConfigurationDetail> m_detail;
};

// The gradient field of one image, at the line segmentation's own scale.
struct ProcessInfo {
  int count = 0;  // valid entries at the front of `pixels`
  // The pixels whose gradient passed the threshold, in raster order; sized width x height.
  std::vector<cv::Point> pixels;
  int width = 0;
  int height = 0;
  // Per pixel the unit gradient as (gy, gx), or (-1024, -1024) below the threshold.
  cv::Mat_<cv::Vec2d> directions = cv::Mat_<cv::Vec2d>();
};

}  // namespace tavex::vel::xqpx::detection
