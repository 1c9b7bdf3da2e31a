// The sample configuration, frames and matchers for the live-capture tests.
#pragma once

#include <gmock/gmock.h>

#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "jnx/utilities/io.h"
#include "tests/support/scenes.h"
#include "vel/machine_vision/detectors/document_detector.h"
#include "vel/machine_vision/geometry/rotated_rectangles.h"

namespace tavex::vel::machine_vision {

using Points = std::vector<cv::Point2f>;

inline const cv::Size kPreviewSize{1280, 720};

inline Configuration sampleConfiguration() {
  Configuration configuration;
  configuration.load(jnx::utilities::Io::fromUTF8(SOURCE_ROOT "/examples/config/live_capture.xml"));
  return configuration;
}

// Clockwise from the top left.
inline Points boxCorners(float left, float top, float right, float bottom) {
  return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// A BGRA preview frame of the document, whose `corners` run clockwise from the top left.
inline cv::Mat previewOf(const cv::Mat& document, const Points& corners,
                         const test_support::Desk& desk = {}) {
  const test_support::Scene scene = test_support::photograph(
      document, kPreviewSize, {corners[0], corners[1], corners[3], corners[2]}, desk);
  cv::Mat frame;
  cv::cvtColor(scene.image, frame, cv::COLOR_BGR2BGRA);
  return frame;
}

MATCHER_P(IsWithinPixels, tolerance, "") {
  return cv::norm(std::get<0>(arg) - std::get<1>(arg)) <= tolerance;
}

inline auto CornersNear(const Points& expected, double tolerance) {
  return testing::Pointwise(IsWithinPixels(tolerance), expected);
}

// For a callable.
inline auto FailsWith(const std::string& text) {
  return testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(text));
}

}  // namespace tavex::vel::machine_vision
