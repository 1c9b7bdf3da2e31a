/*
 * Looks for a document's sides in four configured bands and grades the result by how many sides
 * are confident. For each frame, detect has planFor turn the configured shares into pixel
 * corridors and a grid, has edgeMarkerFor choose how edge cells are told from quiet ones, and
 * passes both to findOutline. The only state is the configuration and the last result, which every
 * frame replaces, so no frame depends on the one before. Without a call to initialize the defaults
 * of the configuration apply.
 */
#include "vel/machine_vision/detectors/corridor/corridor_detector.h"

#include <cmath>
#include <opencv2/core/ocl.hpp>

#include "vel/machine_vision/detectors/corridor/gradient_edges.h"
#include "vel/machine_vision/detectors/outline/difference_edges.h"

namespace tavex::vel::machine_vision {
namespace {

using Config = SRDocumentDetectorConfiguration;

constexpr double kMaxCornerErrorDegrees = 5.5;
constexpr int kPeakExtentPercent = 95;
constexpr int kChoosePercent = 40;
constexpr int kPixelsPerHalfWidthCell = 50;  // Of the frame's shorter side.

// Ties each key's suffix to its member, so a further float setting needs only a row here. The
// first three members belong to the base SupportThresholds.
constexpr std::pair<const wchar_t*, float Config::*> kFloatKeys[] = {
    {L".MaxTopBottomSegmentSupportRatio", &Config::MaxTopBottomSegmentSupportRatio},
    {L".MaxLeftRightSegmentSupportRatio", &Config::MaxLeftRightSegmentSupportRatio},
    {L".TotalSegmentSupportRatio", &Config::TotalSegmentSupportRatio},
    {L".ContrastThreshold", &Config::ContrastThreshold},
    {L".AspectRatio", &Config::AspectRatio},
    {L".MaxColorContrastFactor", &Config::MaxColorContrastFactor},
    {L".MaxGreyContrastFactor", &Config::MaxGreyContrastFactor},
    {L".PixelColorConstrastFactor", &Config::PixelColorConstrastFactor},
    {L".PixelGreyConstrastFactor", &Config::PixelGreyConstrastFactor},
    {L".MaxShapeError", &Config::MaxShapeError},
};

// The step that leaves about `downscaleSize` cells. A frame of 1920 x 1080 with 76800 gives the
// root of 27, cut to 5, and so 384 x 216 cells. A frame smaller than the target gives 0, which is
// raised to 1. The frame must not be empty, as std::clamp needs its upper bound to be no less than
// 1.
int reductionFactor(int downscaleSize, cv::Size frame) {
  const cv::Size2f size = frame;
  const float factor = 1 / std::sqrt(static_cast<float>(downscaleSize) / size.width / size.height);
  return std::clamp(numeric::truncate(factor), 1, std::min(frame.width, frame.height));
}

}  // namespace

void Config::initialize(const Configuration& configuration, const std::wstring& prefix) {
  for (const auto& [key, member] : kFloatKeys) {
    configuration.tryGetFloatValue(prefix + key, this->*member);
  }
  // Start and end are separate keys, so a configuration may move one end of a band and keep the
  // default of the other.
  for (Side side : kAllSides) {
    configuration.tryGetFloatValue(prefix + kCorridorKeys[side].start, corridors[side].start);
    configuration.tryGetFloatValue(prefix + kCorridorKeys[side].end, corridors[side].end);
  }
  configuration.tryGetBoolValue(prefix + L".UseFullScaleImage", UseFullScaleImage);
  configuration.tryGetBoolValue(prefix + L".UseAbsoluteRanking", UseAbsoluteRanking);
  configuration.tryGetBoolValue(prefix + L".UseFeatureB", UseFeatureB);
  configuration.tryGetDoubleValue(prefix + L".OrientationThreshold", OrientationThreshold);
  configuration.tryGetIntValue(prefix + L".DownscaleSize", DownscaleSize);
  configuration.tryGetDoubleValue(prefix + L".MaxRotationAngles", MaxRotationAngles);
}

DetectedDocumentBoundary::DetectedBoundaryType boundaryTypeOf(const std::vector<bool>& edgeFlags) {
  const auto confident = std::count(edgeFlags.begin(), edgeFlags.end(), true);
  // Two confident sides still make only a partial object. An empty list counts 0 and gives
  // NOT_FOUND, which is how a frame without an outline ends up.
  if (confident >= 3) return DetectedDocumentBoundary::WHOLE_OBJECT;
  return confident > 0 ? DetectedDocumentBoundary::PARTIAL_OBJECT
                       : DetectedDocumentBoundary::NOT_FOUND;
}

SRDocumentDetector::SRDocumentDetector()
    : SingleResultDetector(DETECTOR_NAME_CORRIDOR, "SRDocumentDetector") {
  cv::ocl::setUseOpenCL(false);
}

void SRDocumentDetector::initialize(const Configuration& configuration,
                                    const std::wstring& prefix) {
  m_config.initialize(configuration, prefix);
  // A result found under the old settings must not outlive them.
  resetResult();
}

void SRDocumentDetector::processFrame(const cv::Mat& frame, const ReferenceFeatureConfig&) {
  DetectedDocumentBoundary& boundary = signedResult().m_Boundary;
  const std::optional<DocumentOutline> outline = detect(frame);
  boundary = outline ? outline->toBoundary() : DetectedDocumentBoundary();
  // Has to follow the assignment, which replaces the whole boundary, its type included.
  boundary.m_BoundaryType = boundaryTypeOf(boundary.m_IsEdgeConfident);
}

std::optional<DocumentOutline> SRDocumentDetector::detect(const cv::Mat& frame) const {
  if (!isColorFrame(frame)) return std::nullopt;
  const SideScanPlan plan = planFor(frame.size());
  // The configuration derives from SupportThresholds, and only that base part goes into
  // `thresholds`.
  return findOutline(plan, edgeMarkerFor(frame, plan),
                     {.thresholds = m_config,
                      .support = {.countsOneCellAway = true},
                      .maxCornerError = kMaxCornerErrorDegrees,
                      .aspect = m_config.AspectRatio,
                      .aspectTolerance = m_config.MaxShapeError,
                      .rankByLength = m_config.UseAbsoluteRanking,
                      .fallbackMayLeaveFrame = true});
}

SideScanPlan SRDocumentDetector::planFor(cv::Size frame) const {
  SideScanPlan plan;
  plan.frame = frame;
  plan.step = reductionFactor(m_config.DownscaleSize, frame);
  // The full-scale grid drops a partial last cell: at a step of 5, 1083 columns give 216 cells.
  plan.grid = m_config.UseFullScaleImage ? frame / plan.step : roundedGrid(frame, plan.step);
  for (Side side : kAllSides) {
    const auto extent = static_cast<float>(is_vertical(side) ? frame.width : frame.height);
    const CorridorRatios& ratios = m_config.corridors[side];
    // The shares become pixels, and the end steps back by one so that a share of 1 means the last
    // pixel. With the defaults, a width of 1920 gives the left side 0 to 959 and the right side
    // 960 to about 1899.8.
    plan.corridors[side] = {ratios.start * extent, ratios.end * extent - 1.0};
  }
  const double tolerance = m_config.MaxRotationAngles;
  plan.settings = {.level_a = 255,
                   .level_b = 255 - numeric::truncate(m_config.ContrastThreshold),
                   .real_a = 4,
                   .peak_extent_percent = kPeakExtentPercent,
                   .secondary_extra_percent = 5,
                   .angle_window = 1,
                   .top_angle_tolerance = tolerance,
                   .bottom_angle_tolerance = tolerance,
                   .side_angle_tolerance = tolerance,
                   .ratio_a = 0.0045,
                   .ratio_b = 0.003,
                   .ratio_c = 0.004,
                   .ratio_d = 0.004};
  // A shorter side of 1080 pixels gives 21 cells, whatever the step; below 50 pixels it is 0.
  plan.halfWidth = std::min(frame.width, frame.height) / kPixelsPerHalfWidthCell;
  plan.choosePercent = kChoosePercent;
  return plan;
}

EdgeMarker SRDocumentDetector::edgeMarkerFor(const cv::Mat& frame, const SideScanPlan& plan) const {
  // At a step of 1 the half would be 0. The filter taps of GradientEdges would then fall on the
  // same pixels and every gradient would vanish.
  const int half = std::max(plan.step / 2, 1);
  if (m_config.UseFeatureB) {
    const GradientEdges gradients(frame, plan.grid, plan.step, half, m_config.OrientationThreshold);
    // The gradients are worked out once for the whole frame, and each side then only thresholds
    // its band of them. Gradients and corridors are captured by value, so the marker may outlive
    // this function, but through `this` it must not outlive the detector.
    return [this, gradients, corridors = plan.corridors](Side side, const CorridorRows&,
                                                         cv::Mat& edges) {
      const auto [from, to] = corridors[side];
      // Adding 1 takes back the pixel that planFor subtracted from the corridor's end.
      gradients.mark(side, {from, to + 1}, m_config.ContrastThreshold, edges);
      return true;
    };
  }
  // Differences take the threshold as a whole number. The gradients above take it unrounded, on a
  // scale where the strongest gradient of the band is 255.
  const int contrast = numeric::truncate(m_config.ContrastThreshold);
  if (m_config.UseFullScaleImage) {
    return DifferenceEdges{CellColors::sampled(frame, plan.step, half),
                           {contrast, m_config.MaxColorContrastFactor,
                            m_config.PixelColorConstrastFactor, m_config.OrientationThreshold}};
  }
  return DifferenceEdges{CellColors::reduced(frame, plan.step),
                         {contrast, m_config.MaxGreyContrastFactor,
                          m_config.PixelGreyConstrastFactor, m_config.OrientationThreshold}};
}

}  // namespace tavex::vel::machine_vision
