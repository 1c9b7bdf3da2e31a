#include "vel/machine_vision/detectors/cheque/code_line_feature.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "jnx/utilities/io.h"
#include "numeric/side_frame.h"
#include "vel/machine_vision/geometry/rotated_rectangles.h"

namespace tavex::vel::machine_vision {
namespace {

using numeric::Side;
using Feature = DetectedReferenceFeature;

// From the code line's first character to the two nearest sides of the cheque.
constexpr double kMarginInches = 0.3;

// Only a business cheque has an on-us symbol ahead of the routing number's transit symbol.
bool isBusinessCheque(std::string_view codeLine) {
  const size_t transit = codeLine.find('C');
  return transit != std::string_view::npos && codeLine.find('P') < transit;
}

// Whether the line reads from its left or top end on.
bool readsForward(Side foot) { return foot == Side::kBottom || foot == Side::kLeft; }

// How much larger perspective shows the beginning of the band than its end.
double bandRatio(const tetragon_type& band, Side foot) {
  const auto thicknessAt = [&](Side end) {
    const auto [from, to] = side_ends(band, end);
    return along(end, to) - along(end, from);
  };
  auto [beginning, end] = neighbours_of(foot);
  if (!readsForward(foot)) std::swap(beginning, end);
  const double ratio = thicknessAt(beginning) / thicknessAt(end);
  return std::isfinite(ratio) ? ratio : 1;
}

// Where a cheque of the usual size would lie.
cv::RotatedRect projectCheque(const check_info_type& record, Side foot, ChequeInches inches,
                              double marginRatio) {
  // Worked out for a line along x, for which a vertical one is transposed.
  const auto level = [&](cv::Point2d p) { return is_vertical(foot) ? cv::Point2d(p.y, p.x) : p; };
  const cv::Point2d start(record.start_x, record.start_y);
  const cv::Point2d end(record.end_x, record.end_y);
  const cv::Point2d run = level(end - start);
  const double tilt = std::atan2(run.y, run.x);
  const cv::Point2d direction(std::cos(tilt), std::sin(tilt));
  const cv::Point2d upward = inward(foot) * cv::Point2d(-direction.y, direction.x);
  const int sense = readsForward(foot) ? 1 : -1;

  const cv::Size2d size(inches.width * record.dpi, inches.height * record.dpi);
  const cv::Point2d toCorner =
      -marginRatio * kMarginInches * record.dpi * (sense * direction + upward);
  const double toMiddle =
      ((toCorner.x + sense * size.width) * direction.x - toCorner.y * direction.y - toCorner.x) / 2;
  const cv::Point2d toCentre = toCorner + toMiddle * direction + size.height / 2 * upward;

  const cv::Point2d centre = (readsForward(foot) ? start : end) + level(toCentre);
  const double degrees = std::atan2(end.y - start.y, end.x - start.x) * 180 / std::numbers::pi;
  return {centre, size, static_cast<float>(degrees)};
}

}  // namespace

std::optional<Side> sideOfCodeLine(int direction) {
  switch (direction) {
    case EQPX_BAND_UPRIGHT:
      return Side::kBottom;
    case EQPX_BAND_UPSIDE_DOWN:
      return Side::kTop;
    case EQPX_BAND_READS_AFTER_CCW_TURN:
      return Side::kLeft;
    case EQPX_BAND_READS_AFTER_CW_TURN:
      return Side::kRight;
    default:
      return std::nullopt;
  }
}

void getInfoFromMicr(const check_info_type& record, bool hasBand, Feature& feature) {
  const std::optional<Side> foot = sideOfCodeLine(record.position);
  if (record.found == 0 || !foot) {
    feature.m_FeatureType = Feature::NOT_FOUND;
    return;
  }
  const std::string text(record.text, strnlen(record.text, sizeof record.text));
  const bool isBusiness = isBusinessCheque(text);
  const tetragon_type& band = record.band_tetragon;

  feature.m_FeatureType = isBusiness ? Feature::BUSINESS_CHECK : Feature::PERSONAL_CHECK;
  feature.m_DPI = record.dpi;
  feature.m_Direction = record.position;
  feature.m_Values = {jnx::utilities::Io::fromUTF8(text)};
  feature.m_ProjectedCorners = orderedCornersOf(
      projectCheque(record, *foot, isBusiness ? kBusinessChequeInches : kPersonalChequeInches,
                    hasBand ? bandRatio(band, *foot) : 1));
  feature.m_TextLineCorners = {clockwiseCornersOf(band)};
}

}  // namespace tavex::vel::machine_vision
