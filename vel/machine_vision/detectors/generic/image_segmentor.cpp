/*
 * Runs the segmentation method that the configured edge type names. Reading the configuration and
 * processing a frame both search the same table, so an unsupported name already fails when the
 * settings are read. The chosen function receives all the settings along with the frame.
 */
#include "vel/machine_vision/detectors/generic/image_segmentor.h"

#include <stdexcept>

#include "vel/configuration/keys.h"
#include "vel/machine_vision/detectors/generic/segmentation_methods.h"

namespace tavex::vel::machine_vision {
namespace {

using Settings = ImageSegmentorConfig;

// Fixes the colour space at compile time, which gives the three-argument function the signature
// that the table's pointers need.
template <ColorSpace kSpace>
cv::Mat mainComponentIn(const cv::Mat& frame, const Settings& settings) {
  return MainComponentSegmentation(frame, settings, kSpace);
}

struct Method {
  std::wstring_view edgeType;
  cv::Mat (*segment)(const cv::Mat& frame, const Settings& settings);
};

// A new method needs only a row here, as both the check and the choice search this table.
constexpr Method kMethods[] = {
    {Settings::EDGE_TYPE_COLOR, ColorEdgeSegmentation},
    {Settings::EDGE_TYPE_MAIN_COMPONENT, mainComponentIn<ColorSpace::kChromaticity>},
    {Settings::EDGE_TYPE_MAIN_COMPONENTHLS, mainComponentIn<ColorSpace::kHls>},
    {Settings::EDGE_TYPE_MAIN_COMPONENTHSV, mainComponentIn<ColorSpace::kHsv>},
    {Settings::EDGE_TYPE_MAIN_COMPONENTLuv, mainComponentIn<ColorSpace::kLuv>},
    {Settings::EDGE_TYPE_MAIN_COMPONENTLab, mainComponentIn<ColorSpace::kLab>},
    {Settings::EDGE_TYPE_MAX_COLOR_VAR, MaxColorVarianceSegmentation},
    {Settings::EDGE_TYPE_MAX_COLOR_VAR_EDGE, MaxColorVarianceEdgeSegmentation},
};

// `subject` opens the text of the failure.
const Method& methodOf(const std::wstring& edgeType, const std::string& subject) {
  for (const Method& method : kMethods) {
    if (method.edgeType == edgeType) return method;
  }
  // Keeps the low byte of each character, which is exact for ASCII names and enough for a message.
  const std::string lowBytes(edgeType.begin(), edgeType.end());
  throw std::runtime_error(subject + " (" + lowBytes + ") not supported");
}

}  // namespace

void ImageSegmentorConfig::initialize(const configuration::Configuration& configuration,
                                      const std::wstring& prefix) {
  EdgeType = configuration.getWStringValue(prefix + L".EdgeType");
  // Called only for its exception, before the other keys are read; the method itself is looked up
  // again for each frame.
  methodOf(EdgeType, "Configured segmentation edge type");
  static constexpr configuration::Key<Settings> kKeys[] = {
      {L".ScaleFactor", &Settings::ScaleFactor},
      {L".SmoothingSize", &Settings::SmoothingSize},
      {L".FilterSize", &Settings::FilterSize},
      {L".EdgeLowThreshold", &Settings::EdgeLowThreshold},
      {L".EdgeHighThreshold", &Settings::EdgeHighThreshold},
      {L".ContrastThreshold", &Settings::ContrastThreshold},
  };
  configuration::readKeys(configuration, prefix, kKeys, *this);
}

cv::Mat ImageSegmentor::process(const cv::Mat& frame) const {
  return methodOf(m_config.EdgeType, "Segmentation edge type").segment(frame, m_config);
}

}  // namespace tavex::vel::machine_vision
