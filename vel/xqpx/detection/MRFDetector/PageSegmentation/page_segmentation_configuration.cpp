/*
 * Fills the segmentation settings from a configuration by joining the caller's prefix to fixed key
 * names, then brings the expected aspect ratios into one form. The outer class holds the settings
 * in a shared object and passes the call through to it.
 */
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/page_segmentation_configuration.h"

#include <opencv2/core/ocl.hpp>

namespace tavex::vel::xqpx::detection {
namespace detail {

PageSegmentationConfigurationDetail::PageSegmentationConfigurationDetail() {
  cv::ocl::setUseOpenCL(false);
}

void PageSegmentationConfigurationDetail::configure(const configuration::Configuration& settings,
                                                    const std::wstring& prefix) {
  // The prefix is joined as it is; the dot comes from the names, so a prefix "Page" reads
  // "Page.Mode". Fields are not reset first, so a second call starts from what the previous one
  // left.
  const auto key = [&prefix](const wchar_t* name) { return prefix + name; };
  settings.tryGetBoolValue(key(L".MobileImage"), mobileImage);
  settings.tryGetBoolValue(key(L".ScannerImage"), scannerImage);
  settings.tryGetBoolValue(key(L".UnknownImage"), unknownImage);
  settings.tryGetBoolValue(key(L".DoSecondPassSearch"), doSecondPassSearch);
  settings.tryGetIntValue(key(L".Mode"), mode);
  settings.tryGetIntValue(key(L".SpeedMode"), speedMode);
  settings.tryGetFloatValues(key(L".AspectRatios"), aspectRatios);
  settings.tryGetDoubleValue(key(L".RelativeAspectRatioError"), relativeAspectRatioError);
  settings.tryGetIntValue(key(L".DownscaleSizeLow"), downscaleSizeLow);
  settings.tryGetIntValue(key(L".DownscaleSizeHigh"), downscaleSizeHigh);
  settings.tryGetBoolValue(key(L".ReturnScaledImage"), returnScaledImage);
  settings.tryGetDoubleValue(key(L".MiniLengthThreshold"), miniLengthThreshold);
  settings.tryGetIntValue(key(L".MaxAngleDeviation"), maxAngleDeviation);
  settings.tryGetDoubleValue(key(L".BinThreshold"), binThreshold);
  settings.tryGetDoubleValue(key(L".LineGroupThreshold"), lineGroupThreshold);
  settings.tryGetBoolValue(key(L".CropImage"), cropImage);
  settings.tryGetBoolValue(key(L".UseMultiCores"), useMultiCores);
  settings.tryGetBoolValue(key(L".UseCorridor"), useCorridor);
  settings.tryGetBoolValue(key(L".UseAngleInRanking"), useAngleInRanking);
  settings.tryGetDoubleValue(key(L".CorridorMargin"), corridorMargin);
  settings.tryGetDoubleValue(key(L".CorridorMaxAngleDeviation"), corridorMaxAngleDeviation);
  settings.tryGetFloatValues(key(L".CorridorFourCornersXs"), corridorFourCornersXs);
  settings.tryGetFloatValues(key(L".CorridorFourCornersYs"), corridorFourCornersYs);

  // Ratios are kept as short side over long side.
  if (aspectRatios.empty()) aspectRatios = {-1.0f};
  // A ratio given as long over short is inverted, so 1.4142 becomes about 0.7071 and portrait and
  // landscape compare alike. Values up to 1 stay as they are, which lets the -1 for "no ratio
  // expected" through.
  for (float& ratio : aspectRatios) {
    if (ratio > 1.0f) ratio = 1.0f / ratio;
  }
}

}  // namespace detail

// Copies of this object share one settings object, because the pointer is what gets copied;
// configuring one copy changes the others too.
PageSegmentationConfiguration::PageSegmentationConfiguration()
    : m_detail(std::make_shared<detail::PageSegmentationConfigurationDetail>()) {}

void PageSegmentationConfiguration::configure(const configuration::Configuration& configuration,
                                              const std::wstring& prefix) {
  m_detail->configure(configuration, prefix);
}

}  // namespace tavex::vel::xqpx::detection
