// Photographs of a flat document on a desk, with the true corners known.
#pragma once

#include <array>
#include <opencv2/core.hpp>

namespace test_support {

// Top-left, top-right, bottom-left, bottom-right: the centres of the document's corner pixels.
using Corners = std::array<cv::Point2f, 4>;

struct Desk {
  int level = 60;
  int grain = 2;  // Each pixel of the desk is off by up to this much.
  unsigned seed = 1;
};

struct Scene {
  cv::Mat image;
  Corners corners;
};

// The document in perspective, its corners at `corners` in a frame of `size`.
Scene photograph(const cv::Mat& document, cv::Size size, const Corners& corners,
                 const Desk& desk = {});

// The document in perspective over a photographed `background`, which gives the frame its size.
Scene photograph_over(const cv::Mat& document, const cv::Mat& background, const Corners& corners);

// A light warm desk whose soft grain lines, 10 to 14 levels darker, lie 30 to 120 pixels apart,
// running along x.
cv::Mat grained_desk(cv::Size size, unsigned seed = 1);

// The document at its own scale, turned clockwise by `degrees`, with `margin` pixels of desk
// around.
Scene lay_on_desk(const cv::Mat& document, double degrees, int margin, const Desk& desk = {});

// Clockwise.
cv::Mat quarter_turned(const cv::Mat& image, int quarters);

cv::Mat to_gray(const cv::Mat& image);

// Multiplies the brightness by a factor that runs from `left` to `right` across the image.
void light_unevenly(cv::Mat& image, double left, double right);

// Adds uniform noise of up to `amplitude` levels either way.
void add_noise(cv::Mat& image, int amplitude, unsigned seed = 1);

}  // namespace test_support
