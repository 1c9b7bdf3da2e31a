// The straight image of a frame: flipped or transposed so that the lines of its machine-readable
// zone are level and lie at the bottom of the document. Its text may be mirrored.
#pragma once

#include <opencv2/core/mat.hpp>

#include "vel/machine_vision/detectors/detected_document.h"

namespace tavex::vel::machine_vision {

// The side of the frame toward which the top of the document points.
enum class MrzDocumentTop : int32_t { kUnknown, kUp, kDown, kLeft, kRight };

constexpr bool hasLevelLines(MrzDocumentTop top) {
  return top == MrzDocumentTop::kUp || top == MrzDocumentTop::kDown;
}

// Whether the text of the straight image runs from right to left.
constexpr bool isMirrored(MrzDocumentTop top) {
  return top == MrzDocumentTop::kDown || top == MrzDocumentTop::kLeft;
}

// To and from the orientation codes of the image engine, which are also a feature's directions.
int directionOf(MrzDocumentTop top);
MrzDocumentTop topOfDirection(int direction);

class StraightView {
 public:
  // `top` must be known.
  StraightView(MrzDocumentTop top, cv::Size frame) : m_top(top), m_frame(frame) {}

  MrzDocumentTop top() const { return m_top; }

  // Shares the pixels of an upright frame.
  cv::Mat getStraightImage(const cv::Mat& frame) const;

  cv::Point2d fromFrame(cv::Point2d point) const;
  cv::Point2d toFrame(cv::Point2d point) const;
  // Four corners, which come back clockwise from the frame's top left.
  std::vector<cv::Point2f> outlineInFrame(std::vector<cv::Point2f> corners) const;

  // Of flags that are listed left, top, right, bottom in the straight image.
  DetectedDocumentBoundary::FlagOrder flagOrder() const;

  // Maps a point into, or `back` out of, a straight image for which vertical lines were turned by
  // `rotation` and placed by where it takes `centre`. (0, 0) for an unknown top.
  cv::Point2d rotate(const cv::Matx23d& rotation, cv::Point2d centre, cv::Point2d point,
                     bool back) const;

 private:
  MrzDocumentTop m_top;
  cv::Size m_frame;
};

}  // namespace tavex::vel::machine_vision
