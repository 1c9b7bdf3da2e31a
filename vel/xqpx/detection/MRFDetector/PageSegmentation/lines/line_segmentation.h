// Straight line segments of a colour image, grown as regions of consistent gradient direction.
//
// process() prepares the gradient field once; searchLineSegments() grows regions over it at one
// angle tolerance, so one field serves several tolerances and several threads at once (each with
// its own LineSegmentation). drawSegments() renders segments into a mask.
#pragma once

#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "vel/xqpx/detection/MRFDetector/PageSegmentation/page_segmentation_configuration.h"

namespace tavex::vel::xqpx::detection {

class LineSegmentationImpl;

class LineSegmentation {
 public:
  LineSegmentation();

  // Fills `info` from an image of at least three 8-bit channels. With `meanBased` the gradient
  // threshold lies below the mean magnitude, else above the minimum; `thresholdFraction` sets how
  // far. The unused int is kept for callers that pass it.
  void process(const cv::Mat& image, ProcessInfo& info, bool meanBased, double thresholdFraction,
               int unused, int sobelSize);
  // Replaces `segments` with those found in `info` at `angleTolerance` degrees, in the pixels of
  // the image given to process(). A `minRegionSize` <= 0 asks for the size that the field implies.
  void searchLineSegments(const cv::Mat& image, const ProcessInfo& info,
                          std::vector<cv::Vec4f>& segments, double minRegionSize,
                          double angleTolerance);
  // Draws each segment one pixel wide into a mask of one or three channels: into the first channel
  // when `firstChannel`, else into the third.
  void drawSegments(cv::Mat& image, const std::vector<cv::Vec4f>& segments, bool firstChannel);

 private:
  std::shared_ptr<LineSegmentationImpl> m_impl;
};

class LineSegmentationImpl {
 public:
  struct Pixel {
    int x;
    int y;
    uint8_t state;
    cv::Vec2d direction;  // (gy, gx)
  };

  void process(const cv::Mat& image, ProcessInfo& info, bool meanBased, double thresholdFraction,
               int sobelSize) const;
  void searchLineSegments(const ProcessInfo& info, std::vector<cv::Vec4f>& segments,
                          double minRegionSize, double angleTolerance) const;
  void drawSegments(cv::Mat& image, const std::vector<cv::Vec4f>& segments,
                    bool firstChannel) const;

  // Grows the region of pixels around `seed` whose directions stay within `cosTolerance` of the
  // region's running mean direction, marking them used in `status`.
  void searchLineRegion(const ProcessInfo& info, cv::Point seed, std::vector<Pixel>& region,
                        cv::Mat& status, double cosTolerance) const;
  // The region's principal axis, cut to the region's extent: (x1, y1, x2, y2).
  void estimateLineSegment(const std::vector<Pixel>& region, cv::Vec4d& segment) const;
  cv::Vec2d estimateNormalDirection(const std::vector<Pixel>& region, double cx, double cy) const;

  static constexpr double kScale = 0.8;  // the field is taken at this share of the image's size
  static constexpr uint8_t kNotUsed = 0;
  static constexpr uint8_t kUsed = 1;
  static constexpr double kUndefinedDirection = -1024.0;
};

}  // namespace tavex::vel::xqpx::detection
