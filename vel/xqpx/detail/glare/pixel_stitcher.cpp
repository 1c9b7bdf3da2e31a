#include "vel/xqpx/detail/glare/pixel_stitcher.h"

#include <opencv2/imgproc.hpp>

namespace tavex::vel::xqpx::detail {

void PixelByPixelComparisonStitcher::imagetoStitcherData(ImageData& image, StitcherData& data) {
  fillRecord(image, data);
  if (data.grey.empty()) return;
  data.corners = roundedCorners(image.bounds.corners);
}

void PixelByPixelComparisonStitcher::processtoStitcherData(std::vector<ImageData>& images,
                                                           std::vector<StitcherData>& data) {
  imagetoStitcherData(images.at(0), data.at(0));
  imagetoStitcherData(images.at(1), data.at(1));
}

StitcherResult PixelByPixelComparisonStitcher::stitchData(StitcherData& first,
                                                          StitcherData& second) {
  StitcherResult result;
  const std::optional<cv::Mat> found = registration(first, second, Onto::Second, result);
  if (!found) return result;
  const cv::Mat& homography = *found;
  // Into new matrices: the caller's shots stay as they were.
  const cv::Size size = second.image.size();
  const cv::Mat registered = warped(first.image, homography, size);
  const cv::Mat valid =
      warped(cv::Mat(first.image.size(), CV_8UC1, cv::Scalar(255)), homography, size);
  // Only where the registered first shot has pixels: its black border is no replacement.
  cv::Mat mask = documentMask(second) & (valid == 255);
  cv::Mat difference = cv::Mat::zeros(size, second.image.type());
  cv::subtract(second.image, registered, difference, mask);
  cv::Mat glare = difference > 0;
  cv::Mat stitched = second.image.clone();
  if (glare.channels() == 1) {
    registered.copyTo(stitched, glare);
  } else {
    // Channel by channel: each takes the first shot's value where it is darker there.
    std::vector<cv::Mat> stitchedPlanes, registeredPlanes, glarePlanes;
    cv::split(stitched, stitchedPlanes);
    cv::split(registered, registeredPlanes);
    cv::split(glare, glarePlanes);
    for (size_t c = 0; c < stitchedPlanes.size(); ++c) {
      registeredPlanes[c].copyTo(stitchedPlanes[c], glarePlanes[c]);
    }
    cv::merge(stitchedPlanes, stitched);
  }
  updateStitcherResult(result, "", stitched);
  return result;
}

}  // namespace tavex::vel::xqpx::detail
