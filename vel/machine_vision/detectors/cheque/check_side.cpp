/*
 * Prepares the side search for one frame of a cheque, back or front. Either initialisation fills a
 * plan with grid, slope, corridors and settings, samples the frame's colours at the plan's step,
 * and adds the rules an outline must meet; detectCheckBoundaries hands these three to findOutline.
 * A back gets fixed bands and a resolution guessed from the frame's height, while a front takes
 * both from its code line. Both read the configuration, so it has to be initialised first, and
 * both return nothing for input they refuse.
 */
#include "vel/machine_vision/detectors/cheque/check_side.h"

#include <cmath>

#include "vel/machine_vision/detectors/cheque/code_line_feature.h"

namespace tavex::vel::machine_vision {
namespace {

using Feature = DetectedReferenceFeature;

constexpr double kCharacterInches = 0.117;                // The height of the code line.
constexpr double kMaxCodeLineSlope = 0.5773502692807828;  // 30 degrees.
constexpr double kLevelToleranceDegrees = 3;
constexpr double kFreeToleranceDegrees = 30;
constexpr int kChoosePercent = 60;

// The search settings of either face. `level` is 255 less the least colour step of an edge.
check_settings_typeQPX backSettings(int level, double tolerance) {
  return {.level_a = 255,
          .level_b = level,
          .real_a = 4,
          .peak_extent_percent = 95,
          .secondary_extra_percent = 5,
          .angle_window = 1,
          .top_angle_tolerance = tolerance,
          .bottom_angle_tolerance = tolerance,
          .side_angle_tolerance = tolerance,
          .ratio_a = 0.45,
          .ratio_b = 0.3,
          .ratio_c = 0.4,
          .ratio_d = 0.4};
}

check_settings_typeQPX frontSettings(int level) {
  return {.level_a = level,
          .level_b = level,
          .real_a = 6,
          .peak_extent_percent = 94,
          .secondary_extra_percent = 5,
          .angle_window = 1,
          .top_angle_tolerance = kLevelToleranceDegrees,
          .bottom_angle_tolerance = kLevelToleranceDegrees,
          .side_angle_tolerance = kLevelToleranceDegrees,
          .ratio_a = 0.35,
          .ratio_b = 0.2,
          .ratio_c = 0.3,
          .ratio_d = 0.3};
}

// How far from the code line the opposite side of the cheque may lie, in inches.
Corridor oppositeSideInches(Feature::DetectedFeatureType type) {
  constexpr double kShortest = 0.75;  // Of the usual distance.
  // Personal cheques get 1.95 to 3.9 inches and business cheques 1.95 to 4.3. Any other type falls
  // through to the widest range, 1.875 to 4.5.
  if (type == Feature::PERSONAL_CHECK) return {kShortest * 2.6, 3.9};
  if (type == Feature::BUSINESS_CHECK) return {kShortest * 2.6, 4.3};
  return {kShortest * 2.5, 4.5};
}

// The corridors of a front whose code line runs along `foot`, with the slope that `plan` expects.
PerSide<Corridor> corridorsAround(const SideScanPlan& plan, Side foot, const Feature& codeLine,
                                  cv::Point start, cv::Point end) {
  // In pixels: at 200 DPI a character is 23.4 high.
  const double character = codeLine.m_DPI * kCharacterInches;
  const double line = plan.offsetThrough(foot, start);
  // Corridors are measured along an axis of the frame, not at right angles to the line. With a
  // slope of 0.5, a true distance of 100 pixels becomes an offset of 111.8.
  const double offsetPerPixel = std::hypot(1, plan.slope);
  // Sorts its two distances, as a negative factor from inward() would otherwise put `from` behind
  // `to`.
  const auto between = [&](double first, double second) {
    return Corridor{line + std::min(first, second), line + std::max(first, second)};
  };

  PerSide<Corridor> corridors;
  const Corridor inches = oppositeSideInches(codeLine.m_FeatureType);
  const double offsetPerInch = inward(foot) * codeLine.m_DPI * offsetPerPixel;
  corridors[opposite(foot)] = between(inches.from * offsetPerInch, inches.to * offsetPerInch);

  // The neighbour before the line lies between the frame's border and the line's start, the one
  // after it at least a character beyond the line's end. This relies on `start` being the left or
  // top end, whichever way the text reads.
  const auto [before, after] = neighbours_of(foot);
  const int length = is_vertical(foot) ? plan.frame.height : plan.frame.width;
  corridors[before] = {0, plan.offsetThrough(before, start)};
  corridors[after] = {plan.offsetThrough(after, end) + character, length - 1.0};

  if (is_near(foot)) {
    corridors[foot] = between(-10 * character, -character);
  } else if (foot == Side::kBottom) {
    corridors.bottom = between(character, 4 * character * offsetPerPixel);
  } else {
    // Along the right side the corridors keep a pixel clear of the frame's top and left borders.
    const cv::Size2d last(plan.frame.width - 1.0, plan.frame.height - 1.0);
    corridors.right = {std::max(line + character, 1.0), last.width};
    corridors.left = {std::max(corridors.left.from, 0.0), std::max(corridors.left.to, 1.0)};
    // The top stops a character short of the line's start but keeps at least one pixel, and the
    // bottom starts no later than the last row, so neither corridor turns inside out.
    corridors.top.to = std::max(corridors.top.to - character, 1.0);
    corridors.bottom.from = std::min(corridors.bottom.from, last.height);
  }
  return corridors;
}

}  // namespace

void CheckSideConfig::initialize(const Configuration& configuration, const std::wstring& section) {
  support.read(configuration, section);
  contrastThreshold = configuration.getFloatValue(section + L".ContrastThreshold");
  toleranceRatio = configuration.getFloatValue(section + L".ToleranceRatio");
  aspectRatio = configuration.getFloatValue(section + L".AspectRatio");
  // Either way round is accepted: 2.5 becomes 0.4. Zero and negative values pass unchanged and
  // mean that no ratio is set.
  if (aspectRatio > 1) aspectRatio = 1 / aspectRatio;
}

// An aspect that is not positive leaves the outline's shape open.
OutlineRules CheckSide::rulesFor(float aspect) const {
  return {.thresholds = m_config.support,
          .maxCornerError = cornerErrorOf(m_config.toleranceRatio),
          .aspect = aspect};
}

std::optional<ChequeSideSearch> CheckSide::Init_BACK(const cv::Mat& frame) const {
  if (!isColorFrame(frame)) return std::nullopt;
  // The division is one of integers, so fractions of a pixel are dropped before the result becomes
  // a double. A frame of 480 rows gives 432 for 90 percent, and so a resolution of about 157 DPI.
  const auto percentOfHeight = [&](int percent) -> double { return frame.rows * percent / 100; };
  const int half = finestStep(frame.size());
  // As if a personal cheque filled nine tenths of the height.
  const double dpi = percentOfHeight(90) / kPersonalChequeInches.height;

  SideScanPlan plan;
  plan.frame = frame.size();
  plan.step = 2 * half;
  plan.grid = roundedGrid(plan.frame, plan.step);
  // The left and right bands meet in the middle, while top and bottom overlap by a tenth of the
  // height: of 480 rows the top may use 0 to 264 and the bottom 216 to 480.
  plan.corridors = {.left = {0, frame.cols / 2.0},
                    .right = {frame.cols / 2.0, frame.cols - 1.0},
                    .top = {0, percentOfHeight(55)},
                    .bottom = {percentOfHeight(45), percentOfHeight(100)}};
  // Settings and edges must agree on the colour step, so the edges get 255 - level rather than the
  // threshold itself. A threshold of 12.5 gives level 242 and a step of 13.
  const int level = numeric::truncate(255.0f - m_config.contrastThreshold);
  plan.settings = backSettings(
      level, m_config.aspectRatio > 0 ? kFreeToleranceDegrees : kLevelToleranceDegrees);
  // One character's height, counted in grid cells: at 157 DPI that is 18 pixels, divided by the
  // step.
  plan.halfWidth = numeric::truncate(dpi * kCharacterInches) / plan.step;
  plan.choosePercent = kChoosePercent;

  // The reduced copy only sizes the grid: the steps are sampled in the frame.
  return ChequeSideSearch{plan,
                          {CellColors::sampled(frame, plan.step, half), {255 - level}},
                          rulesFor(m_config.aspectRatio)};
}

std::optional<ChequeSideSearch> CheckSide::Init_FRONT(const cv::Mat& frame, const Feature& codeLine,
                                                      cv::Point start, cv::Point end) const {
  const std::optional<Side> foot = sideOfCodeLine(codeLine.m_Direction);
  if (!foot || !isColorFrame(frame)) return std::nullopt;
  const cv::Point2d run = end - start;
  // Refuses a line that runs backwards and one without length, which also keeps the division below
  // from dividing by zero.
  if (along(*foot, run) <= 0) return std::nullopt;
  const double slope = across(*foot, run) / along(*foot, run);
  // An upright line may slant by exactly 30 degrees.
  if (*foot == Side::kBottom ? std::abs(slope) > kMaxCodeLineSlope
                             : std::abs(slope) >= kMaxCodeLineSlope) {
    return std::nullopt;
  }

  SideScanPlan plan;
  plan.frame = frame.size();
  plan.step = finestStep(plan.frame);
  plan.grid = plan.frame / plan.step;
  // One slope serves all four sides and is stated for the level ones. Since the sides stand at
  // right angles, a code line that drifts 0.1 to the right per row goes with level sides that rise
  // by 0.1 per column, hence the change of sign.
  plan.slope = is_vertical(*foot) ? -slope : slope;
  // Needs the plan's frame and slope, so both are set before this call.
  plan.corridors = corridorsAround(plan, *foot, codeLine, start, end);
  // A front takes two thirds of the configured threshold: 30 gives level 235, and so a colour step
  // of 20 for the edges below.
  const int level = numeric::truncate(m_config.contrastThreshold * -20 / 30 + 255);
  plan.settings = frontSettings(level);
  plan.halfWidth = numeric::truncate(codeLine.m_DPI * kCharacterInches) / plan.step;
  plan.choosePercent = kChoosePercent;

  return ChequeSideSearch{
      plan, {CellColors::sampled(frame, plan.step, plan.step / 2), {255 - level}}, rulesFor(-1)};
}

}  // namespace tavex::vel::machine_vision
