// The MRZ detector's own road, second half: from a zone to the document around it.

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "vel/machine_vision/detectors/mrz/straight_view.h"
#include "vel/machine_vision/detectors/mrz/zone_geometry.h"
#include "vel/xqpx/core/geometry.h"
#include "vel/xqpx/detection/MrzDetector/mrz_detector_detail.h"
#include "vel/xqpx/detection/MrzDetector/mrz_edge_finder.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

using machine_vision::MrzDocumentTop;
using EngineImage = jnx::qpxwrapper::native::QpxImage;
using jnx::qpxwrapper::native::Qpx;

// Lines this many boxes short, or this many long, are completed from an exact line.
constexpr uint64_t kNearShortBoxes = 7;
constexpr uint64_t kNearLongBoxes = 3;
// The band read again reaches this many characters beyond the zone, and more for missing ones.
constexpr double kRereadCharacters = 4.5;

MrzDocumentTop topOf(const MrzOrientation& orientation) {
  if (orientation.IsUp()) return MrzDocumentTop::kUp;
  if (orientation.IsDown()) return MrzDocumentTop::kDown;
  if (orientation.IsLeft()) return MrzDocumentTop::kLeft;
  if (orientation.IsRight()) return MrzDocumentTop::kRight;
  return MrzDocumentTop::kUnknown;
}

// The slope angle of a line's top edge, 0 to pi/2. A column of boxes in a vertical zone gives a
// top edge of no width and pi/2, so that its neighbour lines are placed beside it, not along it.
double topSlope(MrzLine& line) {
  const BoundingBox& top = line.TopLineBB();
  return std::atan2(static_cast<double>(top.height()), static_cast<double>(top.width()));
}

// The zone's lines by their box counts against the layout's: exact, near enough to be completed
// from an exact line, and short.
struct LinesByLength {
  std::vector<size_t> exact, near, short_;
};

// For a layout of 44 characters, 44 boxes are exact, 37 to 43 and 45 to 47 are near, and 36 or
// fewer are short; 48 or more go into no list. The subtraction is unsigned, so the layout must
// have at least kNearShortBoxes characters.
LinesByLength sortByLength(Mrz& mrz, uint64_t expectedCharacters) {
  LinesByLength lines;
  for (size_t i = 0; i < mrz.Lines().size(); ++i) {
    const uint64_t count = mrz.Line(i).Size();
    if (count == expectedCharacters) {
      lines.exact.push_back(i);
    } else if ((expectedCharacters - kNearShortBoxes <= count && count < expectedCharacters) ||
               (expectedCharacters < count && count <= expectedCharacters + kNearLongBoxes)) {
      lines.near.push_back(i);
    } else if (count < expectedCharacters - kNearShortBoxes) {
      lines.short_.push_back(i);
    }
  }
  return lines;
}

// Places each near line beside the last exact one, at the distance of their nearest boxes.
bool placeBesideReference(Mrz& mrz, const LinesByLength& lines, std::vector<cv::Point2d>& starts,
                          std::vector<cv::Point2d>& ends) {
  MrzLine& reference = mrz.Line(lines.exact.back());
  const double angle = topSlope(reference);
  const cv::Point2d start = reference.MidLine().start(), end = reference.MidLine().end();
  // The offset below comes to distance times the sine of the slope in x and times its cosine in y.
  // At slope 0, c is 0 and d is -1, so a distance of 40 moves the points 40 down; at pi/2, c is 1
  // and d is 0, and they move 40 to the right.
  const double c = std::cos(angle - CV_PI / 2), d = std::sin(angle - CV_PI / 2);
  for (size_t i : lines.near) {
    double distance = 999999.9;
    bool before = false;
    for (const cv::Rect& a : reference.Rects()) {
      for (const cv::Rect& b : mrz.Line(i).Rects()) {
        const double gap = cv::norm(a.tl() - b.tl());
        if (gap < distance) {
          distance = gap;
          before = mrz.IsHorizontal() ? b.y < a.y : b.x < a.x;
        }
      }
    }
    // The gap is a length without direction, so a line above the reference, or to its left in a
    // vertical zone, needs a negative one.
    if (before) distance = -distance;
    starts.emplace_back(static_cast<int>(start.x + c * distance),
                        static_cast<int>(start.y - distance * d));
    ends.emplace_back(static_cast<int>(end.x + c * distance),
                      static_cast<int>(end.y - distance * d));
  }
  return mrz.Lines().size() == starts.size() && mrz.Lines().size() == ends.size();
}

// The band across the zone, in working pixels, that the engine reads again: the zone's rows or
// columns widened by a few characters and by those that its shortest line misses.
cv::Rect rereadBand(Mrz& mrz, cv::Size image, double charPx, float workingScale,
                    uint64_t expectedCharacters) {
  double meanAngle = 0;
  for (size_t i = 0; i < mrz.Lines().size(); ++i) meanAngle += topSlope(mrz.Line(i));
  meanAngle /= static_cast<double>(mrz.Lines().size());
  // Taken as signed after the unsigned subtraction: for 44 characters a shortest line of 40 misses
  // 4, and one of 46 gives -2 instead of a huge number.
  const double missing =
      static_cast<double>(static_cast<int64_t>(expectedCharacters - mrz.MinLineLength()));
  const BoundingBox zone = mrz.BB();
  // The zone is in the scale of its boxes; dividing brings it to the pixels of the image that the
  // band is cut from. At a scale of 0.5, x = 100 becomes 200.
  const int left = static_cast<int>(zone.tl().x / workingScale);
  const int top = static_cast<int>(zone.tl().y / workingScale);
  const int right = static_cast<int>(zone.br().x / workingScale);
  const int bottom = static_cast<int>(zone.br().y / workingScale);
  if (mrz.IsHorizontal()) {
    // The band runs over the whole width, so missing characters need extra rows only where the
    // line slopes. With characters of 22 pixels the base is 4.5 * 22 = 99; a slope of 0.1 and 10
    // missing characters add about 0.1 * 10 * 22 = 22, and a level line adds nothing.
    const double extension = kRereadCharacters * charPx + std::sin(meanAngle) * missing * charPx;
    const int y0 = cvRound(std::max(0.0, top - extension));
    const int y1 = cvRound(std::min(bottom + extension, static_cast<double>(image.height)));
    return {0, y0, image.width, y1 - y0};
  }
  const double extension = kRereadCharacters * charPx + std::cos(meanAngle) * missing * charPx;
  const int x0 = cvRound(std::max(0.0, left - extension));
  const int x1 = cvRound(std::min(right + extension, static_cast<double>(image.width)));
  return {x0, 0, x1 - x0, image.height};
}

}  // namespace

cv::Mat MrzDetectorDetail::getStraightImage(const cv::Mat& image) const {
  const MrzDocumentTop top = topOf(orientation);
  if (top == MrzDocumentTop::kUnknown) return cv::Mat();
  return machine_vision::StraightView(top, image.size()).getStraightImage(image);
}

cv::Point2d MrzDetectorDetail::rotate(const cv::Matx23d& matrix, cv::Point2d reference,
                                      cv::Size size, cv::Point2d point, bool inverse) const {
  const MrzDocumentTop top = topOf(orientation);
  if (top == MrzDocumentTop::kUnknown) return {0, 0};
  return machine_vision::StraightView(top, size).rotate(matrix, reference, point, inverse);
}

std::vector<cv::Point2f> MrzDetectorDetail::getProjectedCorners(
    const std::vector<cv::Point2d>& starts, const std::vector<cv::Point2d>& ends,
    uint64_t expectedLines) const {
  if (expectedLines < 2 || starts.size() != expectedLines || ends.size() != expectedLines) {
    return std::vector<cv::Point2f>(4, cv::Point2f(0, 0));
  }
  // Entries 0 and 1 are taken as the first two lines, so the caller must have sorted both lists
  // from the top.
  return machine_vision::getPassportProjectedCorners({starts[0], ends[0]}, {starts[1], ends[1]},
                                                     topOf(orientation), estimatedDpi,
                                                     config.CharacterHeight);
}

bool MrzDetectorDetail::getMrzStartsEnds(const cv::Mat& image, Mrz& mrz,
                                         std::vector<cv::Point2d>& starts,
                                         std::vector<cv::Point2d>& ends, uint64_t expectedLines,
                                         uint64_t expectedCharacters) {
  starts.clear();
  ends.clear();
  if (mrz.Lines().size() != expectedLines) return false;
  // The box counts decide the way. For two lines of 44, counts of 44 and 44 are used as they are,
  // 44 and 41 are completed by geometry, 44 and 30 or 41 and 42 go to the second reading, and 30
  // and 30 give up.
  const LinesByLength lines = sortByLength(mrz, expectedCharacters);
  for (size_t i : lines.exact) {
    starts.push_back(mrz.Line(i).MidLine().start());
    ends.push_back(mrz.Line(i).MidLine().end());
  }
  if (starts.size() == expectedLines && ends.size() == expectedLines) return true;
  if (lines.exact.empty() && lines.near.empty()) return false;

  if (!lines.exact.empty() && lines.short_.empty()) {
    return placeBesideReference(mrz, lines, starts, ends);
  }

  // Read again by the engine, in a band across the zone.
  const double charPx = estimatedDpi * config.CharacterHeight;
  const cv::Rect band = rereadBand(mrz, image.size(), charPx, workingScale, expectedCharacters);
  // The band is cut to the image on both sides, so a zone beyond the image leaves no positive
  // size. A band that passes lies within the image, as image(band) requires.
  if (band.width <= 0 || band.height <= 0) return false;
  EngineImage region;
  region.fromMat(image(band), true, false, 100);
  mrz_info_type info{};
  info.detect_orientation = 1;
  info.reserved1 = 0;
  info.read_characters = 1;
  info.read_mrz = 1;
  info.orientation = 1;
  if (Qpx::findMrzLine(region, &info) < 0) return false;
  if (info.line_count != static_cast<int>(expectedLines)) return false;
  // A text longer than the layout is refused; a shorter one passes, since only the line ends are
  // used from here on.
  for (int i = 0; i < info.line_count; ++i) {
    if (std::strlen(info.lines[i].text) > expectedCharacters) return false;
  }
  // This replaces the detector's own orientation, and the change stays even if the next check
  // returns false. The zone itself is not touched before the last step.
  orientation.setFromEqpxResult(info.orientation);
  if (orientation.IsUnknown()) return false;

  const float originX = static_cast<float>(band.x), originY = static_cast<float>(band.y);
  const int side = static_cast<int>(charPx * workingScale);
  const bool swapped = orientation.IsLeft() || orientation.IsDown();
  const bool horizontal = orientation.IsUp() || orientation.IsDown();
  starts.resize(info.line_count);
  ends.resize(info.line_count);
  Mrz reread;
  for (int i = 0; i < info.line_count; ++i) {
    const mrz_line_info_type& line = info.lines[i];
    // Goes from the band to the whole image, then to the scale of the zone's boxes: with the band
    // at (0, 300) and a scale of 0.5, the point (40, 20) becomes (20, 160).
    const auto toInput = [&](double x, double y) {
      return cv::Point2d((static_cast<float>(x) + originX) * workingScale,
                         (static_cast<float>(y) + originY) * workingScale);
    };
    starts[i] = toInput(line.start_x, line.start_y);
    ends[i] = toInput(line.end_x, line.end_y);
    const cv::Point2d first = toInput(line.tetragon.top_left.x, line.tetragon.top_left.y);
    const cv::Point2d fourth = toInput(line.tetragon.bottom_right.x, line.tetragon.bottom_right.y);
    // Two squares of one character height stand for the whole line, one at each end, so the box
    // count of a line read again no longer tells its length.
    cv::Rect leading(static_cast<int>(first.x), static_cast<int>(first.y), side, side);
    cv::Rect trailing(static_cast<int>(fourth.x) - side, static_cast<int>(fourth.y) - side, side,
                      side);
    if (swapped) {
      std::swap(starts[i], ends[i]);
      std::swap(leading, trailing);
    }
    reread.addLine(MrzLine({leading, trailing}, horizontal));
  }
  mrz = reread;
  return true;
}

// Depends on orientation, estimatedDpi and workingScale, which must fit this image before the
// call. Each failing step returns before loadDocument(), so the document then keeps its content,
// though the orientation may have changed.
bool MrzDetectorDetail::detectDocumentWithMRZ(const cv::Mat& image, Mrz& mrz, int expectedLines,
                                              int expectedCharacters, bool edgeFlag) {
  if (mrz.Lines().empty()) return false;
  std::vector<cv::Point2d> starts, ends;
  // Must come before the turn and the straight image, as a second reading may replace both the
  // zone and the orientation.
  if (!getMrzStartsEnds(image, mrz, starts, ends, expectedLines, expectedCharacters)) return false;
  const cv::Matx23d turn(cv::getRotationMatrix2D(
      cv::Point2f(static_cast<float>(image.cols * 0.5), static_cast<float>(image.rows * 0.5)),
      orientation.RotationAngleToUpright(), 1.0));
  cv::Mat straight = getStraightImage(image);
  cv::Matx23d back;
  cv::invertAffineTransform(turn, back);
  const cv::Point2d toStraight((mrz.IsHorizontal() ? straight.cols : straight.rows) - 1, 0);
  const cv::Point2d fromStraight((orientation.IsRight() ? straight.cols : straight.rows) - 1, 0);
  const cv::Size size = straight.size();

  Mrz zone = mrz;
  zone.shift(0);
  for (std::vector<cv::Point2d>* points : {&starts, &ends}) {
    for (cv::Point2d& point : *points)
      point = rotate(turn, toStraight, size, point / workingScale, false);
    // Exact lines stand ahead of near ones in these lists, whatever their place in the zone.
    // Sorting by height puts the top line first, as getProjectedCorners() expects.
    std::sort(points->begin(), points->end(), [](cv::Point2d a, cv::Point2d b) {
      return static_cast<float>(a.y) < static_cast<float>(b.y);
    });
  }
  MrzEdgeFinder finder(config);
  if (finder.analyze(straight, starts, ends, estimatedDpi, edgeFlag) < 1) return false;
  const auto mappedBack = [&](std::vector<cv::Point2f> corners) {
    for (cv::Point2f& corner : corners) {
      const cv::Point2d point = rotate(back, fromStraight, size, corner, true);
      corner = {static_cast<float>(point.x), static_cast<float>(point.y)};
    }
    return corners;
  };
  std::vector<cv::Point2f> corners = mappedBack(finder.getEffectiveCorners());
  // Turning back can move the first corner: after a half turn the straight view's top left lies at
  // the image's bottom right, while loadDocument() takes the corners from the top left clockwise.
  orderPoints(corners);
  const std::vector<cv::Point2f> projected =
      mappedBack(getProjectedCorners(starts, ends, expectedLines));

  // The margin is in the scale of the boxes and cut to a whole number, so 1.5 times a line height
  // of 25 gives 37. The division to image pixels comes after it.
  BoundingBox box =
      zone.extendedBB(static_cast<int>(config.ROIExtensionMargin * zone.MaxLineHeight()));
  // std::clamp needs a lower bound no greater than the upper one, so the image must have at least
  // one row and one column.
  const auto clampX = [&](int x) { return std::clamp(x, 0, image.cols - 1); };
  const auto clampY = [&](int y) { return std::clamp(y, 0, image.rows - 1); };
  const int x0 = clampX(static_cast<int>(box.tl().x / workingScale));
  const int y0 = clampY(static_cast<int>(box.tl().y / workingScale));
  const int x1 = clampX(static_cast<int>(box.br().x / workingScale));
  const int y1 = clampY(static_cast<int>(box.br().y / workingScale));
  const cv::Rect landmark(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));

  const std::vector<float> confidences =
      finder.getEdgeConfidences(config.detector.UseFixedAspectRatio);
  // The projected page is used only when there is a start for each expected line; otherwise the
  // found corners take its place.
  loadDocument(image.size(), corners, false, confidences, landmark, {},
               starts.size() == static_cast<size_t>(expectedLines) ? projected : corners);
  return true;
}

}  // namespace tavex::vel::xqpx::detection::detail
