/*
 * Turns a foreground mask into four page corners and scores them. findSingleContour drives the
 * rest: it cuts a margin, picks the contour with the largest rectangle below a limit, takes
 * corners from a fit or else from that rectangle, may move two of them to meet a known aspect
 * ratio, and then measures confidences. Three pixel spaces are in play: contours and the shape
 * mask use the cut mask, working corners use the whole mask, and result corners are working
 * corners divided by the scale. The margin offset must therefore be added or taken off whenever
 * corners pass from one mask to the other.
 */
#include "vel/xqpx/detection/MRFDetector/RandomFields/document_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <opencv2/imgproc.hpp>

#include "vel/machine_vision/geometry/rotated_rectangles.h"
#include "vel/xqpx/core/geometry.h"
#include "vel/xqpx/detection/fitting.h"
#include "vel/xqpx/detection/quadrilateral_geometry.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

using Corners = std::vector<cv::Point2f>;

constexpr double kFloor = 1e-30;          // Added to lengths and areas before dividing by them.
constexpr float kMarginFraction = 0.01f;  // Of the shorter mask side, the least margin cut off.
constexpr int kLimitInset = 4;          // Pixels: a rectangle this near the whole mask is the mask.
constexpr float kBandFraction = 0.01f;  // Of the shorter side, the width of a side's band.
// Of the longest side, the share a side must exceed to count as long: with a longest side of 200,
// more than 170.
constexpr float kLongSideShare = 0.85f;
// Stands in for the white count of a side that is not long; it exceeds any real pixel count, so
// such a side never beats a counted one.
constexpr double kUncountedSide = 1e30;
constexpr float kNearRightDegrees = 3;
constexpr float kScannerAngleTolerance = 1.0f;
constexpr float kRightAngleTolerance = 1.5f;
constexpr float kLargestAngleSpread = 15;
constexpr float kObtuseDegrees = 95;
constexpr float kSkewedDegrees = 15;
constexpr double kLeastAreaShare = 0.1;
constexpr double kMostAreaShare = 0.9;
constexpr float kDegreesPerSlant = 45;

// The rotated rectangle around points, in the [-90, 0) angle convention, whose width runs along
// its angle.
cv::RotatedRect minAreaRectBelowZero(cv::InputArray points) {
  cv::RotatedRect rectangle = machine_vision::levelMinAreaRect(points);
  // A quarter turn back changes which side runs along the angle, so the sides swap with it: 200 by
  // 100 at 30 degrees becomes 100 by 200 at -60, the same rectangle.
  if (rectangle.angle >= 0) {
    rectangle.angle -= 90;
    std::swap(rectangle.size.width, rectangle.size.height);
  }
  return rectangle;
}

float shorterSideOf(const Corners& corners) {
  const cv::Size2f size = machine_vision::levelMinAreaRect(corners).size;
  return std::min(size.width, size.height);
}

float lengthOf(cv::Point2f from, cv::Point2f to) {
  // Coinciding points give 1e-30, which a float still holds, so callers divide by the length
  // without testing for zero.
  return static_cast<float>(cv::norm(to - from) + kFloor);
}

Corners ordered(Corners corners) {
  orderPoints(corners);
  return corners;
}

Corners shifted(Corners corners, cv::Point2f offset) {
  for (cv::Point2f& corner : corners) corner += offset;
  return corners;
}

Corners scaledDown(Corners corners, float scale) {
  // The scale is working size over input size, so dividing leads back to input pixels: x = 100 at
  // scale 0.5 becomes 200.
  for (cv::Point2f& corner : corners) corner /= scale;
  return corners;
}

// Symmetric in its arguments: 50 against 200 gives 0.25 either way round. Two zeros give 0, not a
// division by zero.
double ratioOf(double a, double b) { return std::min(a, b) / (std::max(a, b) + kFloor); }

// Short over long side, from the longer of each pair of opposite sides.
float AspectRatioCheck(const Corners& p) {
  const double a = std::max(cv::norm(p[3] - p[2]), cv::norm(p[0] - p[1])) + kFloor;
  const double b = std::max(cv::norm(p[1] - p[2]), cv::norm(p[0] - p[3])) + kFloor;
  return static_cast<float>(std::min(a, b) / std::max(a, b));
}

float AspectConfidence(float aspect, const RandomFieldsConfigurationDetail& settings) {
  // Negative means that no usable ratio has been seen yet. For an aspect of 0.75 and expected
  // ratios 0.7 and 0.5 the errors are 0.071 and 0.5, so 0.071 is what the tolerance must exceed.
  double smallestError = -1;
  for (float ratio : settings.aspectRatios) {
    if (ratio <= 0) continue;
    const double error = std::abs(aspect - ratio) / ratio;
    smallestError = smallestError < 0 ? error : std::min(smallestError, error);
  }
  // With no positive ratio configured there is nothing to miss, so every aspect passes.
  if (smallestError < 0) return 1;
  return settings.relativeAspectRatioError > smallestError ? 1 : 0;
}

std::vector<float> AreaConfidence(const Corners& resultCorners, float scale, float rectArea,
                                  float contourArea, float whiteCount, double maskArea) {
  const float scaleFactor = scale;
  // The corners are in input pixels while the other areas are in working pixels, hence the scale
  // squared: 40000 input pixels at scale 0.5 count as 10000, which against a rectangle of 12500
  // gives 0.8.
  const double area = static_cast<double>(static_cast<float>(quadrilateralArea(resultCorners))) *
                      scaleFactor * scaleFactor;
  const double share = area / maskArea;
  return {static_cast<float>(ratioOf(area, rectArea)),
          static_cast<float>(ratioOf(area, contourArea)),
          static_cast<float>(ratioOf(area, whiteCount)),
          share >= kLeastAreaShare && share <= kMostAreaShare ? 1.0f : 0.0f};
}

// The mask less a margin along its border, unless the image comes from a phone.
struct WorkingMask {
  cv::Mat mask;
  cv::Mat shapeMask;  // A copy for the shape inference.
  cv::Point2f offset;
};

WorkingMask cutMargin(const cv::Mat& mask, const RandomFieldsConfigurationDetail& settings) {
  // Cloned because findSingleContour may invert the mask in place, which must not reach the
  // caller's pixels.
  if (settings.isMobileOnly()) return {mask.clone(), mask.clone(), {0, 0}};
  // A mask of 650 rows and 900 columns with a backgroundMargin of 4 loses 6 pixels on each border,
  // since one percent of 650 truncates to 6; 888 by 638 pixels remain.
  const int m = std::max(settings.backgroundMargin,
                         static_cast<int>(std::min(mask.rows, mask.cols) * kMarginFraction));
  const cv::Point from(std::min(m, mask.cols - m), std::min(m, mask.rows - m));
  const cv::Point to(std::max(m, mask.cols - m), std::max(m, mask.rows - m));
  const cv::Mat cut = mask(cv::Rect(from, to)).clone();
  return {cut, cut.clone(), cv::Point2f(static_cast<float>(m), static_cast<float>(m))};
}

using Contours = std::vector<std::vector<cv::Point>>;

Contours contoursOf(const cv::Mat& mask) {
  Contours contours;
  cv::findContours(mask, contours, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
  return contours;
}

float areaOf(const cv::RotatedRect& rectangle) {
  return rectangle.size.width * rectangle.size.height;
}

struct Choice {
  size_t index = 0;
  cv::RotatedRect rectangle;
  float area = 0;
};

// The contour of the largest rectangle that is not the whole mask.
Choice chooseContour(const Contours& contours, float limit) {
  // Needs at least one contour. If none lies below the limit, index and area stay 0 while the
  // rectangle is the first contour's; the zero area then fails the caller's test against a
  // positive limit share. Of equal areas the first contour wins.
  Choice best;
  best.rectangle = minAreaRectBelowZero(contours.front());
  for (size_t i = 0; i < contours.size(); ++i) {
    const cv::RotatedRect rectangle = minAreaRectBelowZero(contours[i]);
    const float area = areaOf(rectangle);
    if (area < limit && area > best.area) best = {i, rectangle, area};
  }
  return best;
}

struct FoundCorners {
  Corners result;   // Input pixels.
  Corners working;  // Working-mask pixels.
  bool fitted = false;
};

FoundCorners cornersOf(const std::vector<cv::Point>& contour, const cv::RotatedRect& rectangle,
                       cv::Size workingSize, cv::Point2f offset, float scale,
                       const RandomFieldsConfigurationDetail& settings) {
  FoundCorners found;
  if (settings.cornerDetection) {
    // Brings [-90, 0) to [-45, 45), the tilt from the nearest axis, so that the slant passed to
    // the fit lies between 0 and 1: -60 becomes 30 and then 0.67.
    float angle = rectangle.angle;
    if (angle < -45) angle += 90;
    std::vector<std::pair<int, int>> outline;
    outline.reserve(contour.size() + 1);
    for (const cv::Point& point : contour) outline.emplace_back(point.x, point.y);
    outline.push_back(outline.front());  // So that the closing segment is drawn.
    Fitting fitting;
    if (fitting.fit(outline, workingSize.height, workingSize.width,
                    std::abs(angle / kDegreesPerSlant))) {
      const auto& fitted = fitting.corners();
      found.working = ordered(shifted(Corners(fitted.begin(), fitted.end()), offset));
      found.result = ordered(scaledDown(found.working, scale));
      found.fitted = true;
      return found;
    }
  }
  // Reached when fitting is switched off or fails; `fitted` stays false, which makes the caller
  // skip the aspect ratio steps.
  estimateFourCorners(rectangle, offset, scale, found.result, found.working);
  return found;
}

bool isWithin(const Corners& corners, const cv::Mat& mask) {
  return std::ranges::all_of(corners, [&](cv::Point2f corner) {
    // Both borders are included, so a corner exactly at the mask's width or height is still
    // inside.
    return corner.x >= 0 && corner.x <= mask.cols && corner.y >= 0 && corner.y <= mask.rows;
  });
}

}  // namespace

void setEmptyResults(ShapeResults& results) {
  results.angleConfidence = 0;
  results.edgeConfidences.assign(4, 0);
  results.areaConfidences.assign(3, 0);
  results.corners.assign(4, cv::Point2f(0, 0));
}

int findSingleContour(const cv::Mat& mask, const RandomFieldsConfigurationDetail& settings,
                      float scale, ShapeResults& results) {
  const double maskArea = static_cast<double>(mask.rows) * mask.cols;
  WorkingMask working = cutMargin(mask, settings);
  // For a working mask of 100 by 200 this is 96 * 196 = 18816 square pixels. Inverting the mask
  // keeps its size, so the limit holds for the second search as well.
  const float limit =
      static_cast<float>((working.mask.rows - kLimitInset) * (working.mask.cols - kLimitInset));

  Contours contours = contoursOf(working.mask);
  const auto fillsTheMask = [&](const std::vector<cv::Point>& contour) {
    return areaOf(minAreaRectBelowZero(contour)) > limit;
  };
  // A contour spanning the whole mask says nothing about where the page is, so the search is
  // repeated on the inverted mask. The shape mask is copied anew so that InferDocumentShape counts
  // the same foreground the contours came from. The caller's mask stays as it was, and the
  // confidences below are measured on that one.
  if (!settings.mobileImage && std::ranges::any_of(contours, fillsTheMask)) {
    // The document is what lies around the foreground.
    cv::bitwise_not(working.mask, working.mask);
    working.shapeMask = working.mask.clone();
    contours = contoursOf(working.mask);
  }
  if (contours.empty()) return kNoContour;

  const Choice choice = chooseContour(contours, limit);
  const auto workingArea = static_cast<float>(working.mask.rows * working.mask.cols);
  // Both shares must be exceeded. With a working mask of 100 by 200 and both settings at 0.1, the
  // area has to be above 1881.6 for the first test and above 2000 for the second.
  if (!(choice.area > limit * settings.relativeAreaRatio1 &&
        areaOf(choice.rectangle) > workingArea * static_cast<float>(settings.relativeAreaRatio2))) {
    setEmptyResults(results);
    return kRejected;
  }

  FoundCorners corners = cornersOf(contours[choice.index], choice.rectangle, working.mask.size(),
                                   working.offset, scale, settings);
  // For corners taken from the rectangle, aspectConfidence keeps the value it had on entry. Once
  // set here it also outlasts a later rejection, because setEmptyResults leaves it alone.
  if (corners.fitted) {
    const float aspect = AspectRatioCheck(corners.result);
    results.aspectConfidence = AspectConfidence(aspect, settings);
    bool unique = false;
    const float ratio = hasUniqueAspect(settings.aspectRatios, unique);
    // Testing `unique` first keeps the division to the case where one ratio was found. Right
    // angles are required because the inference slides corners along the existing sides, which
    // yields a rectangle again only if they were square to each other. A ratio of 0.7 against an
    // aspect of 0.8 is off by 0.14.
    if (unique && std::abs(ratio - aspect) / ratio > settings.relativeAspectRatioError &&
        RightAngleCheck(cornerAngles(corners.result))) {
      // The shape mask was cut: its pixels lie `offset` from the working corners'.
      const Corners inferred = shifted(
          InferDocumentShape(ratio, working.shapeMask, shifted(corners.working, -working.offset)),
          working.offset);
      corners.result = scaledDown(inferred, scale);
      corners.working = inferred;
    }
  }

  corners.working = ordered(corners.working);
  // Working corners already include the margin offset, so they fit the uncut mask here and in
  // EdgeConfidences.
  const auto white = static_cast<float>(countWhitePixels(mask, corners.working));
  results.corners = corners.result;
  results.edgeConfidences = EdgeConfidences(mask, corners.working);
  const double contourArea = std::abs(cv::contourArea(contours[choice.index]));
  results.areaConfidences =
      AreaConfidence(corners.result, scale, choice.area, static_cast<float>(contourArea + kFloor),
                     white + 1e-5f, maskArea);
  results.angleConfidence = AngleCheck(cornerAngles(corners.result), settings.scannerImage);

  // AngleCheck returns 0 or 1, so this means 0. Other images go on with the zero confidence left
  // in the results for the caller to weigh.
  if (results.angleConfidence < 0.001f && settings.scannerImage) {
    setEmptyResults(results);
    return kRejected;
  }
  // Images from a scanner, or of unknown origin, must show the whole page; for the rest, corners
  // beyond the border are accepted.
  if ((settings.scannerImage || settings.unknownImage) && !isWithin(corners.working, mask)) {
    setEmptyResults(results);
    return kRejected;
  }
  return kAccepted;
}

void estimateFourCorners(const cv::RotatedRect& rectangle, cv::Point2f offset, float scale,
                         std::vector<cv::Point2f>& resultCorners,
                         std::vector<cv::Point2f>& workingCorners) {
  // Describes the same rectangle with a tilt in [-45, 45): 100 by 200 at -60 becomes 200 by 100 at
  // 30.
  cv::RotatedRect upright = rectangle;
  if (upright.angle < -45) {
    std::swap(upright.size.width, upright.size.height);
    upright.angle += 90;
  }
  const auto cornersOfRectangle = [&](cv::Point2f center, cv::Size2f size) {
    Corners corners(4);
    cv::RotatedRect(center, size, upright.angle).points(corners.data());
    return ordered(corners);
  };
  // The offset is in working pixels and so must be added before dividing: centre 94, offset 6 and
  // scale 0.5 give 200 in the input.
  resultCorners = cornersOfRectangle((upright.center + offset) / scale, upright.size / scale);
  workingCorners = cornersOfRectangle(upright.center + offset, upright.size);
}

std::vector<cv::Point2f> InferDocumentShape(double aspectRatio, const cv::Mat& mask,
                                            const std::vector<cv::Point2f>& corners) {
  Corners out = corners;
  // Half the width of the strip laid over a side: a shorter side of 350 gives 3, so the strip
  // reaches 3 pixels to either side.
  const int band = static_cast<int>(shorterSideOf(corners) * kBandFraction);
  float longest = 0;
  for (int k = 0; k < 4; ++k)
    longest = std::max(longest, lengthOf(corners[k], corners[(k + 1) % 4]));

  int longSides = 0;
  int weakest = 0;
  // Starts above kUncountedSide so that the first side is always taken. The longest side itself is
  // always counted, so the final choice is a long side; of equal counts the first stays.
  double weakestCount = kUncountedSide * 2;
  for (int k = 0; k < 4; ++k) {
    const cv::Point2f start = corners[k];
    const cv::Point2f end = corners[(k + 1) % 4];
    const float length = lengthOf(start, end);
    double count = kUncountedSide;
    if (length > kLongSideShare * longest) {
      ++longSides;
      // The side's direction turned by a quarter and brought to length 1: from (0, 0) to (200, 0)
      // it is (0, -1), so a band of 3 spans y from -3 to 3.
      const cv::Point2f normal = cv::Point2f(end.y - start.y, -(end.x - start.x)) / length;
      const cv::Point2f across = normal * static_cast<float>(band);
      count = countWhitePixels(
          mask, ordered({start - across, end - across, end + across, start + across}));
    }
    if (count < weakestCount) {
      weakestCount = count;
      weakest = k;
    }
  }

  const int k = weakest;
  const int previous = (k + 3) % 4;
  const int next = (k + 1) % 4;
  const int far = (k + 2) % 4;
  // The weakest side runs from k to next. These are the two sides that meet it, both pointing from
  // the opposite side towards it.
  const cv::Point2f a = corners[k] - corners[previous];
  const cv::Point2f c = corners[next] - corners[far];
  const auto aLength = static_cast<float>(cv::norm(a) + kFloor);
  const auto cLength = static_cast<float>(cv::norm(c) + kFloor);
  const auto ratio = static_cast<float>(aspectRatio);
  // Unit component times the ratio, then times the longest side, in single precision.
  const auto along = [&](cv::Point2f side, float length) {
    const cv::Point2f unit = side / length;
    return cv::Point2f(unit.x * ratio * longest, unit.y * ratio * longest);
  };
  // The weakest side slides along its neighbours while the opposite one stays. Take (0, 0), (200,
  // 0), (200, 100), (0, 100) with ratio 0.7 and the bottom side weakest: its corners move to y =
  // 0.7 * 200 = 140. If a neighbour is itself the longest side, as can happen near a square,
  // nothing moves.
  if (longSides >= 2 && longest > aLength && longest > cLength) {
    out[k] = corners[previous] + along(a, aLength);
    out[next] = corners[far] + along(c, cLength);
  } else if (longSides == 1) {
    // The single long side is the one counted, hence also the weakest, and it stays. Its
    // neighbours are cut or extended at their far ends, so the vectors are subtracted: 200 and 0.7
    // make both 140 long.
    out[previous] = corners[k] - along(a, aLength);
    out[far] = corners[next] - along(c, cLength);
  }
  return out;
}

std::vector<float> EdgeConfidences(const cv::Mat& mask, const std::vector<cv::Point2f>& corners) {
  // At least 1, because the fill below divides by it.
  const int band = std::max(static_cast<int>(shorterSideOf(corners) * kBandFraction), 1);
  std::vector<float> confidences(4);
  for (int i = 1; i <= 4; ++i) {
    const cv::Point2f start = corners[i - 1];
    const cv::Point2f end = corners[i % 4];
    const float length = lengthOf(start, end);
    // Holds the components of the normal without their signs; the strips apply opposite signs. For
    // (0, 0) to (200, 0) and a band of 3, n is (0, 3): the inner strip lies at y 0 to 3, the outer
    // at -3 to 0. Inner is towards the page only for corners ordered clockwise on screen.
    const cv::Point2f n =
        cv::Point2f(end.y - start.y, end.x - start.x) * static_cast<float>(band) / length;
    const Corners inner = {{start.x - n.x, start.y + n.y}, {end.x - n.x, end.y + n.y}, end, start};
    const Corners outer = {start, end, {end.x + n.x, end.y - n.y}, {start.x + n.x, start.y - n.y}};
    const auto fill = [&](const Corners& strip) {
      return static_cast<float>(countWhitePixels(mask, ordered(strip))) / band / length;
    };
    // 450 white pixels in a strip of 3 by 200 give 0.75. The cap covers a pixel count above band *
    // length.
    confidences[i - 1] = std::min(std::max(fill(inner), fill(outer)), 1.0f);
  }
  return confidences;
}

std::vector<float> cornerAngles(const std::vector<cv::Point2f>& corners) {
  std::vector<float> angles(4);
  for (int i = 0; i < 4; ++i) {
    const cv::Point2f toPrevious = corners[(i + 3) % 4] - corners[i];
    const cv::Point2f toNext = corners[(i + 1) % 4] - corners[i];
    // The floor turns a side of length zero into a zero vector, so its cosine is 0 and the angle
    // reads 90 instead of NaN.
    const auto previousLength = static_cast<float>(cv::norm(toPrevious) + kFloor);
    const auto nextLength = static_cast<float>(cv::norm(toNext) + kFloor);
    const float cosine = (toPrevious / previousLength).dot(toNext / nextLength);
    angles[i] = std::acos(cosine) * static_cast<float>(180 / std::numbers::pi);
  }
  return angles;
}

float AngleCheck(const std::vector<float>& angles, bool scannerImage) {
  int nearRight = 0;
  int scannerRight = 0;
  for (float angle : angles) {
    const float deviation = std::abs(90 - angle);
    nearRight += deviation < kNearRightDegrees;
    scannerRight += deviation < kScannerAngleTolerance;
  }
  // Expects four angles, each less than one degree from 90, whatever the looser tests below would
  // say.
  if (scannerImage && scannerRight < 4) return 0;
  // Two nearly right corners suit a trapezoid if the others stay close: 90, 91, 80 and 99 spread
  // over 19 degrees and fail. With no, three or four such corners the function passes.
  if (nearRight == 2) {
    const auto [smallest, largest] = std::ranges::minmax(angles);
    return largest - smallest > kLargestAngleSpread ? 0 : 1;
  }
  // One nearly right corner beside two clearly obtuse ones is implausible: 90, 100, 100 and 70
  // fail.
  if (nearRight == 1) {
    const auto obtuse = std::ranges::count_if(angles, [](float angle) {
      return std::abs(90 - angle) >= kNearRightDegrees && angle > kObtuseDegrees;
    });
    return obtuse > 1 ? 0 : 1;
  }
  return 1;
}

bool RightAngleCheck(const std::vector<float>& angles) {
  // The bound is strict: 91.4 passes and 91.5 does not.
  return std::ranges::all_of(
      angles, [](float angle) { return std::abs(90 - angle) < kRightAngleTolerance; });
}

bool minmaxAngleDivCheck(const std::vector<float>& angles) {
  std::vector<float> deviations;
  for (float angle : angles) deviations.push_back(std::abs(90 - angle));
  // Needs at least one angle. 90, 92, 70 and 108 deviate by 0, 2, 20 and 18, so the result is
  // false; four corners each 20 degrees off pass, as none is nearly right.
  const auto [smallest, largest] = std::ranges::minmax(deviations);
  return !(smallest < kNearRightDegrees && largest > kSkewedDegrees);
}

}  // namespace tavex::vel::xqpx::detection::detail
