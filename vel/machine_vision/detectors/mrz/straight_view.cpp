/*
 * Maps pixels, points and side flags between a frame and its straight image. The work is driven by
 * one table, which describes each turn as an optional transposition followed by an optional
 * vertical flip. Images and points must apply the two in that same order, and the way back undoes
 * them in reverse.
 */
#include "vel/machine_vision/detectors/mrz/straight_view.h"

#include <algorithm>
#include <opencv2/core.hpp>

#include "jnx/qpxwrapper/qpx.h"
#include "vel/machine_vision/geometry/image_ops.h"

namespace tavex::vel::machine_vision {
namespace {

using Top = MrzDocumentTop;

struct Turn {
  Top top;
  int direction;
  bool isTransposed;
  bool isFlipped;  // Top to bottom, after the transposition.
  DetectedDocumentBoundary::FlagOrder flagOrder;
};

// Rows follow the order of MrzDocumentTop, since turnOf uses its value as the index. A flag order
// gives, for each side of the frame, the index of the straight image's flag: with the top at the
// right, the frame's left is flag 3, the straight bottom.
constexpr Turn kTurns[] = {
    {Top::kUnknown, EQPX_BAND_UNDECIDED, false, false, {0, 1, 2, 3}},
    {Top::kUp, EQPX_BAND_UPRIGHT, false, false, {0, 1, 2, 3}},
    {Top::kDown, EQPX_BAND_UPSIDE_DOWN, false, true, {0, 3, 2, 1}},
    {Top::kLeft, EQPX_BAND_READS_AFTER_CW_TURN, true, false, {1, 0, 3, 2}},
    {Top::kRight, EQPX_BAND_READS_AFTER_CCW_TURN, true, true, {3, 0, 1, 2}},
};

const Turn& turnOf(Top top) { return kTurns[static_cast<size_t>(top)]; }

// A transposed image is as high as the frame is wide. The flip is its own inverse, so both
// directions share it.
cv::Point2d flipped(const Turn& turn, cv::Size frame, cv::Point2d point) {
  if (turn.isFlipped) point.y = (turn.isTransposed ? frame.width : frame.height) - 1 - point.y;
  return point;
}

cv::Point2d transposed(const Turn& turn, cv::Point2d point) {
  return turn.isTransposed ? cv::Point2d(point.y, point.x) : point;
}

}  // namespace

int directionOf(Top top) { return turnOf(top).direction; }

Top topOfDirection(int direction) {
  const auto turn = std::ranges::find(kTurns, direction, &Turn::direction);
  return turn != std::end(kTurns) ? turn->top : Top::kUnknown;
}

cv::Mat StraightView::getStraightImage(const cv::Mat& frame) const {
  const Turn& turn = turnOf(m_top);
  if (!turn.isTransposed && !turn.isFlipped) return frame;
  cv::Mat straight;
  if (turn.isTransposed) cv::transpose(frame, straight);
  // Without a transposition the flip reads the frame but writes a new image, which leaves the
  // caller's pixels alone.
  if (turn.isFlipped) cv::flip(turn.isTransposed ? straight : frame, straight, 0);
  return straight;
}

cv::Point2d StraightView::fromFrame(cv::Point2d point) const {
  return flipped(turnOf(m_top), m_frame, transposed(turnOf(m_top), point));
}

// With the top at the right of a 1920 by 1080 frame, (1900, 100) becomes (100, 19) in fromFrame;
// here the flip gives (100, 1900) and the transposition (1900, 100).
cv::Point2d StraightView::toFrame(cv::Point2d point) const {
  return transposed(turnOf(m_top), flipped(turnOf(m_top), m_frame, point));
}

std::vector<cv::Point2f> StraightView::outlineInFrame(std::vector<cv::Point2f> corners) const {
  for (cv::Point2f& corner : corners) corner = toFrame(corner);
  // A turn changes which corner comes first, and a single flip or transposition also reverses the
  // direction around the outline.
  ImageOps::orderPoints(corners);
  return corners;
}

DetectedDocumentBoundary::FlagOrder StraightView::flagOrder() const {
  return turnOf(m_top).flagOrder;
}

cv::Point2d StraightView::rotate(const cv::Matx23d& rotation, cv::Point2d centre, cv::Point2d point,
                                 bool back) const {
  // The zero cancels the matrix's translation, so just its linear part acts on the offset from the
  // centre.
  const cv::Point2d turned = rotation * cv::Vec3d(point.x - centre.x, point.y - centre.y, 0);
  const auto [width, height] = cv::Size2d(m_frame);
  switch (m_top) {
    case Top::kUp:
      return point;
    case Top::kDown:
      // Measured from the height itself: at height 1080, y 100 gives 980, where fromFrame gives
      // 979.
      return {point.x, height - point.y};
    case Top::kLeft:
      return back ? cv::Point2d(turned.x, height - turned.y)
                  : cv::Point2d(-turned.x, height + turned.y);
    case Top::kRight:
      return back ? turned + cv::Point2d(height, width) : turned;
    default:
      return {};
  }
}

}  // namespace tavex::vel::machine_vision
