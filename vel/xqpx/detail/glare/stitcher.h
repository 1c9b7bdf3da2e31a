// The stitchers that make one picture of two shots of a document: ORB features of each shot are
// matched, a RANSAC homography registers one shot onto the other, and where one shot is brighter
// (glare) the pixels of the other are taken.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include "vel/xqpx/detail/glare/glare_data.h"

namespace tavex::vel::xqpx::detail {

// The working record of one shot.
struct StitcherData {
  void clean();

  cv::Mat image;  // the shot, shared with the caller and never written
  cv::Mat grey;
  cv::Rect region;                      // the document's bounding box, or the whole shot
  std::vector<cv::Point> corners;       // the document's corners rounded, or none
  std::vector<cv::KeyPoint> keypoints;  // in shot coordinates
  std::vector<cv::Point2f> matched;     // positions of the kept matches, in match order
  cv::Mat descriptors;
};

class PreImageStitcher {
 public:
  virtual ~PreImageStitcher() = default;

  virtual StitcherResult stitchData(StitcherData& first, StitcherData& second) = 0;
  // Fills data[0] from images[0] and data[1] from images[1].
  virtual void processtoStitcherData(std::vector<ImageData>& images,
                                     std::vector<StitcherData>& data) = 0;
  // ORB keypoints and descriptors of the grey shot inside its region; a region not inside the
  // shot raises the image library's error.
  virtual void findFeatures(StitcherData& data);
  // The best quarter of the cross-checked matches; false for three or fewer.
  virtual bool matchFeatures(StitcherData& first, StitcherData& second);
  // Whether the homography maps the region to a convex quadrilateral of about its area.
  virtual bool examineHomography(cv::Mat homography, cv::Rect region);

  // The bounding box of the corners, truncated; each number saturates at a billion.
  static void boundsToTargetFrame(const Bounds& bounds, cv::Rect& region);
  static void updateStitcherResult(StitcherResult& result, const std::string& message);
  static void updateStitcherResult(StitcherResult& result, const std::string& message,
                                   const cv::Mat& image);

 protected:
  // Which shot the other is registered onto: the result is in its frame.
  enum class Onto { First, Second };

  // Image, grey, region and features of a shot; the corners are the stitcher's own choice.
  static void fillRecord(const ImageData& image, StitcherData& data);
  // The corners, each rounded to the nearest pixel.
  static std::vector<cv::Point> roundedCorners(std::span<const cv::Point2f> corners);
  // Matches the shots' features and registers one onto the other: the homography, or none, with
  // the result's message set, when the features do not match or the homography does not fit the
  // region of the shot registered onto.
  std::optional<cv::Mat> registration(StitcherData& first, StitcherData& second, Onto onto,
                                      StitcherResult& result);
  // RANSAC with the stitchers' settings.
  static cv::Mat homographyBetween(const std::vector<cv::Point2f>& from,
                                   const std::vector<cv::Point2f>& to);
  // A new matrix: the source warped by the homography, black outside.
  static cv::Mat warped(const cv::Mat& source, const cv::Mat& homography, cv::Size size);
  // 255 inside the corners' polygon when there are four, else inside the region.
  static cv::Mat documentMask(const StitcherData& data);
};

}  // namespace tavex::vel::xqpx::detail
