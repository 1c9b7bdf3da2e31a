// A camera frame of a plain card turned a little at a target frame, with its true corners.
#pragma once

#include <cmath>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace tavex::vel::xqpx::detection::testing {

struct FrameScene {
  cv::Mat image;
  std::vector<cv::Point2f> corners;  // top-left, top-right, bottom-right, bottom-left
};

struct FrameSceneOptions {
  cv::Size size{1920, 1080};
  cv::Rect2f card{100, 100, 1000, 600};  // before turning about its centre
  double degrees = 2;
  cv::Scalar ground{70, 80, 60};
  cv::Scalar colour{215, 205, 195};
};

inline FrameScene cardAtFrame(const FrameSceneOptions& options = {}) {
  FrameScene scene;
  scene.image = cv::Mat(options.size, CV_8UC3, options.ground);
  const cv::Point2f centre(options.card.x + options.card.width / 2,
                           options.card.y + options.card.height / 2);
  const double angle = options.degrees * CV_PI / 180;
  const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
  const float halfW = options.card.width / 2, halfH = options.card.height / 2;
  std::vector<cv::Point> polygon;
  for (cv::Point2f offset : {cv::Point2f(-halfW, -halfH), cv::Point2f(halfW, -halfH),
                             cv::Point2f(halfW, halfH), cv::Point2f(-halfW, halfH)}) {
    const cv::Point2f corner(centre.x + c * offset.x - s * offset.y,
                             centre.y + s * offset.x + c * offset.y);
    scene.corners.push_back(corner);
    // Sub-pixel corners, four bits of fraction.
    polygon.emplace_back(cvRound(corner.x * 16), cvRound(corner.y * 16));
  }
  cv::fillConvexPoly(scene.image, polygon, options.colour, cv::LINE_AA, 4);
  // A little sensor noise, the same on every run.
  cv::Mat noise(options.size, CV_8UC3);
  cv::RNG random(7);
  random.fill(noise, cv::RNG::UNIFORM, 0, 6);
  scene.image += noise;
  return scene;
}

}  // namespace tavex::vel::xqpx::detection::testing
