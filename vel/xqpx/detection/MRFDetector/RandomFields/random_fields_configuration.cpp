/*
 * Fills the detector's settings from a configuration by walking a table that pairs key names with
 * struct members. The type of each member selects the read overload, and the aspect ratios are
 * brought to one form once the whole table has been read. Copies of the configuration object share
 * the same settings, so a change through one shows in the others.
 */
#include "vel/xqpx/detection/MRFDetector/RandomFields/random_fields_configuration.h"

#include <opencv2/core/ocl.hpp>
#include <variant>

namespace tavex::vel::xqpx::detection {
namespace {

using Settings = detail::RandomFieldsConfigurationDetail;
using Member = std::variant<bool Settings::*, int Settings::*, double Settings::*,
                            std::vector<float> Settings::*>;

// The name carries its leading dot, so a prefix is given without a trailing one: L"Page" and
// L".Beta" make L"Page.Beta".
struct Key {
  const wchar_t* name;
  Member member;
};

// In the order in which they are read.
const Key kKeys[] = {
    {L".MobileImage", &Settings::mobileImage},
    {L".ScannerImage", &Settings::scannerImage},
    {L".UnknownImage", &Settings::unknownImage},
    {L".IterCount", &Settings::iterCount},
    {L".DownScaleSize", &Settings::downScaleSize},
    {L".ReturnScaledImage", &Settings::returnScaledImage},
    {L".CornerDetection", &Settings::cornerDetection},
    {L".Mode", &Settings::mode},
    {L".Beta", &Settings::beta},
    {L".BackgroundMargin", &Settings::backgroundMargin},
    {L".ForgoundSizeRatio", &Settings::foregroundSizeRatio},
    {L".NumFgdGaussians", &Settings::numFgdGaussians},
    {L".NumBgdGaussians", &Settings::numBgdGaussians},
    {L".EnergyThreshold", &Settings::energyThreshold},
    {L".NumItersGaussian", &Settings::numItersGaussian},
    {L".RelativeAreaRatio1", &Settings::relativeAreaRatio1},
    {L".RelativeAreaRatio2", &Settings::relativeAreaRatio2},
    {L".CropImage", &Settings::cropImage},
    {L".UseMultiCores", &Settings::useMultiCores},
    {L".RandomInit", &Settings::randomInit},
    {L".SamplingMode", &Settings::samplingMode},
    {L".AspectRatios", &Settings::aspectRatios},
    {L".RelativeAspectRatioError", &Settings::relativeAspectRatioError},
};

void read(const configuration::Configuration& configuration, const std::wstring& key, bool& value) {
  configuration.tryGetBoolValue(key, value);
}
void read(const configuration::Configuration& configuration, const std::wstring& key, int& value) {
  configuration.tryGetIntValue(key, value);
}
void read(const configuration::Configuration& configuration, const std::wstring& key,
          double& value) {
  configuration.tryGetDoubleValue(key, value);
}
void read(const configuration::Configuration& configuration, const std::wstring& key,
          std::vector<float>& values) {
  configuration.tryGetFloatValues(key, values);
}

// All ratios become short over long; none expected is -1.
void normaliseAspectRatios(std::vector<float>& ratios) {
  if (ratios.empty()) ratios.push_back(-1);
  // A ratio of 1.25 becomes 0.8. Values up to 1 stay as they are, the -1 marker and 0 included, so
  // normalising again after a second configure changes nothing.
  for (float& ratio : ratios) {
    if (ratio > 1) ratio = 1 / ratio;
  }
}

}  // namespace

RandomFieldsConfiguration::RandomFieldsConfiguration()
    : m_detail(std::make_shared<detail::RandomFieldsConfigurationDetail>()) {
  cv::ocl::setUseOpenCL(false);
}

void RandomFieldsConfiguration::configure(const configuration::Configuration& configuration,
                                          const std::wstring& prefix) {
  for (const Key& key : kKeys) {
    // The generic lambda is compiled once per member type of the variant, so a setting of a new
    // type needs both a variant alternative and a read overload.
    std::visit([&](auto member) { read(configuration, prefix + key.name, (*m_detail).*member); },
               key.member);
  }
  // Runs even when the key is absent, so the list is not empty after configure; before that it
  // keeps its empty default.
  normaliseAspectRatios(m_detail->aspectRatios);
}

}  // namespace tavex::vel::xqpx::detection
