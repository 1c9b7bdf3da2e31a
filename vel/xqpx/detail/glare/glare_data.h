// What glare removal takes and gives: shots with their document's corners, and the picture made
// of them or the reason why none was made.
#pragma once

#include <array>
#include <string>

#include <opencv2/core/mat.hpp>

namespace tavex::vel::xqpx::detail {

// The document's four corners in a shot's pixels, in the caller's order.
struct Bounds {
  std::array<cv::Point2f, 4> corners{};
};

struct ImageData {
  cv::Mat image;  // 8 bits: grey, BGR or BGRA
  Bounds bounds;
};

struct StitcherResult {
  std::string message;  // empty on success
  cv::Mat image;        // empty unless the message is
};

}  // namespace tavex::vel::xqpx::detail
