/*
 * Finds the outline in two stages. The first takes a rough boundary either from a complete MRZ
 * detector or from the image engine's zone and a search for the sides around it. The second turns
 * that boundary into four corridors, writes them into the detector's own copy of the configuration
 * and runs a corridor search with them. The search's boundary replaces the rough one only if it
 * finds something, and the type is then derived from the flags that remain.
 */
#include "vel/machine_vision/detectors/corridor/mrz_corridor_detector.h"

#include <opencv2/core/ocl.hpp>

#include "vel/machine_vision/detectors/mrz/engine_zone.h"
#include "vel/machine_vision/detectors/mrz/mrz_document_detector.h"

namespace tavex::vel::machine_vision {
namespace {

// Builds and initialises a new detector on each call, so that ratios written into the
// configuration just before take effect and no earlier frame has an influence. The detector must
// list at least one document, found or not, because front() needs one.
template <class Detector>
DetectedDocumentBoundary boundaryFrom(const Configuration& configuration,
                                      const std::wstring& section, const cv::Mat& frame) {
  Detector detector;
  detector.initialize(configuration, section);
  detector.processFrame(frame, {.RunRecognition = false});
  return detector.Documents().front().m_Boundary;
}

}  // namespace

void MrzCorridorDetectorConfig::initialize(const Configuration& source,
                                           const std::wstring& prefix) {
  configuration = source;
  mrzConfig = source.getWStringValue(prefix + L".MrzConfig");
  corridorConfig = source.getWStringValue(prefix + L".CorridorConfig");
  source.tryGetBoolValue(prefix + L".UseMrzDetector", useMrzDetector);
  source.tryGetFloatValue(prefix + L".MarginRatio", marginRatio);
}

// With a frame 1000 wide, a left side between x = 100 and 120, a right side between 880 and 900
// and a ratio of 0.08, the margin is (900 - 100) * 0.08 = 64. The left corridor then runs from 36
// to 184, that is from 0.036 to 0.184.
PerSide<CorridorRatios> corridorsAround(const std::vector<cv::Point2f>& corners, float marginRatio,
                                        cv::Size frame) {
  const auto spanOf = [](float first, float second) {
    return CorridorRatios{std::min(first, second), std::max(first, second)};
  };
  // The order is left, right, top, bottom. Each span covers the two corners that its side joins,
  // so a slanted side gets a wider one.
  const PerSide<CorridorRatios> spans = {
      spanOf(corners[3].x, corners[0].x), spanOf(corners[1].x, corners[2].x),
      spanOf(corners[0].y, corners[1].y), spanOf(corners[2].y, corners[3].y)};

  PerSide<CorridorRatios> corridors;
  for (Side side : kAllSides) {
    const auto [near, far] = numeric::sides_ending(axis_across(side));
    const float margin = (spans[far].end - spans[near].start) * marginRatio;
    const auto extent = static_cast<float>(is_vertical(side) ? frame.width : frame.height);
    // The margin may reach past the frame's border, hence the limits of 0 and 1.
    corridors[side] = {std::max((spans[side].start - margin) / extent, 0.0f),
                       std::min((spans[side].end + margin) / extent, 1.0f)};
  }
  return corridors;
}

MrzCorridorDetector::MrzCorridorDetector()
    : SingleResultDetector(DETECTOR_NAME_MRZ_CORRIDOR, "MrzCorridorDetector") {
  cv::ocl::setUseOpenCL(false);
}

void MrzCorridorDetector::initialize(const Configuration& configuration,
                                     const std::wstring& prefix) {
  m_config.initialize(configuration, prefix);
  resetResult();
}

void MrzCorridorDetector::processFrame(const cv::Mat& frame, const ReferenceFeatureConfig&) {
  DetectedDocument& result = signedResult();
  DetectedDocumentBoundary boundary =
      m_config.useMrzDetector ? detectWithMRZdetector(frame) : detectWithEQPX(frame);
  // corridorsAround() reads four corners without a check, so a boundary that was not found must
  // not get there.
  if (boundaryTypeOf(boundary.m_IsEdgeConfident) != DetectedDocumentBoundary::NOT_FOUND) {
    refineWithcorridor(frame, boundary);
  }
  // This waits until after the refinement, which may have replaced the flags together with the
  // corners.
  boundary.m_BoundaryType = boundaryTypeOf(boundary.m_IsEdgeConfident);
  result.m_Boundary = std::move(boundary);
}

DetectedDocumentBoundary MrzCorridorDetector::detectWithMRZdetector(const cv::Mat& frame) const {
  return boundaryFrom<MRZDocumentDetector>(m_config.configuration, m_config.mrzConfig, frame);
}

// Returns an empty boundary, without corners or flags, when there is no zone, when the zone does
// not tell where the document's top is, or when no sides are found around it.
DetectedDocumentBoundary MrzCorridorDetector::detectWithEQPX(const cv::Mat& frame) const {
  const std::optional<EngineZone> zone = readZoneIn(frame, cv::Rect({}, frame.size()));
  if (!zone || !zone->found || zone->top == MrzDocumentTop::kUnknown) return {};

  const Configuration& configuration = m_config.configuration;
  MRZSide sideSearch;
  sideSearch.initialize(configuration,
                        configuration.getWStringValue(m_config.mrzConfig + L".SideConfig"));
  const StraightView view(zone->top, frame.size());
  std::optional<DetectedDocumentBoundary> boundary = findBoundaryAroundZone(
      sideSearch, frame, view, zone->dpi, inOrder(zone->straightLines(view)));
  if (!boundary) return {};

  // This detector lists the flags as the sides lie in the frame.
  std::vector<bool> flags;
  // Flags listed as left, right, top, bottom, say yes, no, yes, yes, become yes, yes, no, yes:
  // corner 1 reads position 2 and corner 2 reads position 1.
  for (size_t corner = 0; corner < 4; ++corner) {
    flags.push_back(boundary->isEdgeBeforeCornerConfident(corner));
  }
  // The flags and their order must change together, and only after the loop, which still reads the
  // old flags through the old order.
  boundary->m_IsEdgeConfident = flags;
  boundary->m_FlagOrder = DetectedDocumentBoundary::kLeftTopRightBottom;
  return *boundary;
}

// Overwrites all eight ratios before the search, so none is left from an earlier frame. These
// writes are why this method, unlike the two that find the rough boundary, is not const.
void MrzCorridorDetector::refineWithcorridor(const cv::Mat& frame,
                                             DetectedDocumentBoundary& boundary) {
  Configuration& configuration = m_config.configuration;
  const std::wstring& section = m_config.corridorConfig;
  const PerSide<CorridorRatios> corridors =
      corridorsAround(boundary.m_Corners, m_config.marginRatio, frame.size());
  for (Side side : kAllSides) {
    configuration.setFloatValue(section + kCorridorKeys[side].start, corridors[side].start);
    configuration.setFloatValue(section + kCorridorKeys[side].end, corridors[side].end);
  }
  DetectedDocumentBoundary refined =
      boundaryFrom<SRDocumentDetector>(configuration, section, frame);
  if (refined.m_BoundaryType != DetectedDocumentBoundary::NOT_FOUND) boundary = std::move(refined);
}

}  // namespace tavex::vel::machine_vision
