/*
 * Composes test pictures by warping a flat document onto a ground, and returns the corners it
 * landed on as the truth to compare with. A plain tilt is first reduced to four corners, so it
 * takes the same path as a free perspective. Randomness comes from the seeds passed in, so equal
 * arguments give equal pixels.
 */
#include "tests/support/scenes.h"

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace test_support {
namespace {

// Top left, top right, bottom left, bottom right, at pixel centres: a width of 100 ends at 99.
// Target corners must keep this order.
Corners corners_of(const cv::Mat& image) {
  const float right = image.cols - 1.f;
  const float bottom = image.rows - 1.f;
  return {{{0, 0}, {right, 0}, {0, bottom}, {right, bottom}}};
}

}  // namespace

Scene photograph(const cv::Mat& document, cv::Size size, const Corners& corners, const Desk& desk) {
  cv::Mat frame(size, document.type(), cv::Scalar::all(desk.level));
  add_noise(frame, desk.grain, desk.seed);
  const cv::Mat transform =
      cv::getPerspectiveTransform(corners_of(document).data(), corners.data());
  // The transparent border leaves the desk's pixels outside the document as they are.
  cv::warpPerspective(document, frame, transform, size, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
  return {frame, corners};
}

Scene photograph_over(const cv::Mat& document, const cv::Mat& background, const Corners& corners) {
  cv::Mat frame = background.clone();
  const cv::Mat transform =
      cv::getPerspectiveTransform(corners_of(document).data(), corners.data());
  // `background` must have the document's type, or the warp allocates a new frame and loses it.
  cv::warpPerspective(document, frame, transform, frame.size(), cv::INTER_LINEAR,
                      cv::BORDER_TRANSPARENT);
  return {frame, corners};
}

cv::Mat grained_desk(cv::Size size, unsigned seed) {
  constexpr double kGrainWidth = 2.5;  // Pixels, the deviation of a line's soft profile.
  cv::RNG random(seed);
  std::vector<double> darker(size.height, 0);
  for (int y = random.uniform(0, 60); y < size.height; y += random.uniform(30, 121)) {
    const double depth = random.uniform(10.0, 14.0);
    // Eight rows are 3.2 deviations, where even a depth of 14 darkens by under 0.1.
    for (int v = std::max(0, y - 8); v < std::min(size.height, y + 9); ++v) {
      const double distance = (v - y) / kGrainWidth;
      darker[v] = std::max(darker[v], depth * std::exp(-distance * distance / 2));
    }
  }
  cv::Mat desk(size, CV_8UC3);
  for (int y = 0; y < size.height; ++y) {
    desk.row(y).setTo(cv::Scalar(150 - darker[y], 180 - darker[y], 212 - darker[y]));
  }
  add_noise(desk, 2, seed);
  return desk;
}

Scene lay_on_desk(const cv::Mat& document, double degrees, int margin, const Desk& desk) {
  Corners corners;
  cv::transform(corners_of(document), corners, cv::getRotationMatrix2D({}, -degrees, 1));
  const cv::Rect extent = cv::boundingRect(corners);
  // Turning about the origin can make coordinates negative, so the extent's corner is moved to the
  // margin.
  for (cv::Point2f& corner : corners)
    corner += cv::Point2f(cv::Point(margin, margin) - extent.tl());
  return photograph(document, extent.size() + cv::Size(2 * margin, 2 * margin), corners, desk);
}

cv::Mat quarter_turned(const cv::Mat& image, int quarters) {
  if ((quarters &= 3) == 0) return image.clone();
  cv::Mat turned;
  // OpenCV numbers its turns 0 to 2; -1 was masked to 3 and gives 2, anticlockwise.
  cv::rotate(image, turned, cv::ROTATE_90_CLOCKWISE + quarters - 1);
  return turned;
}

cv::Mat to_gray(const cv::Mat& image) {
  if (image.channels() == 1) return image.clone();
  cv::Mat gray;
  cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
  return gray;
}

void light_unevenly(cv::Mat& image, double left, double right) {
  for (int x = 0; x < image.cols; ++x) image.col(x) *= left + (right - left) * x / image.cols;
}

void add_noise(cv::Mat& image, int amplitude, unsigned seed) {
  // Signed, to hold negative offsets; the sum saturates in the image's own type.
  cv::Mat noise(image.size(), CV_16SC(image.channels()));
  cv::RNG(seed).fill(noise, cv::RNG::UNIFORM, cv::Scalar::all(-amplitude),
                     cv::Scalar::all(amplitude + 1));
  cv::add(image, noise, image, cv::noArray(), image.type());
}

}  // namespace test_support
