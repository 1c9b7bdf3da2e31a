#include "webshellplugin/bridge/engines/processor_settings.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <variant>

#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/corner_dictionary.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/platform/coercions.h"
#include "webshellplugin/platform/files.h"

namespace webshell::bridge {

namespace {

using Settings = kit::tvxQAFQuickAnalysisSettings;

struct SettingKey {
  std::string_view key;
  std::variant<bool Settings::*, int Settings::*, double Settings::*> member;
};

constexpr SettingKey kQuickAnalysisKeys[] = {
    {"enableBlurDetection", &Settings::enableBlurDetection},
    {"enableLegacyBlurDetection", &Settings::enableLegacyBlurDetection},
    {"enableSaturationDetection", &Settings::enableSaturationDetection},
    {"enableGlareDetection", &Settings::enableGlareDetection},
    {"blurThreshold", &Settings::blurThreshold},
    {"legacyBlurThreshold", &Settings::legacyBlurThreshold},
    {"blurCountPercentThreshold", &Settings::blurCountPercentThreshold},
    {"glareDetectionIntensityFraction", &Settings::glareDetectionIntensityFraction},
    {"glareDetectionIntensityThreshold", &Settings::glareDetectionIntensityThreshold},
    {"glareDetectionMinimumGlareAreaFraction", &Settings::glareDetectionMinimumGlareAreaFraction},
    {"glareDetectionNumberOfTiles", &Settings::glareDetectionNumberOfTiles},
    {"glareDetectedThreshold", &Settings::glareDetectedThreshold},
    {"enableSkewDetection", &Settings::enableSkewDetection},
    {"enableShadowDetection", &Settings::enableShadowDetection},
    {"enableLowContrastBackgroundDetection", &Settings::enableLowContrastBackgroundDetection},
    {"enableMissingBordersDetection", &Settings::enableMissingBordersDetection},
    {"useMRZPassportDetection", &Settings::useMRZPassportDetection},
    {"useTargetFrameCrop", &Settings::useTargetFrameCrop},
    {"useDocumentDetectionBasedCrop", &Settings::useDocumentDetectionBasedCrop},
};

struct DepthName {
  std::string_view name;
  int bits;
};

constexpr DepthName kDepthNames[] = {{"GRAYSCALE", kit::kGrayscaleDepth},
                                     {"BITONAL", kit::kBitonalDepth},
                                     {"COLOR", kit::kColorDepth}};

std::optional<std::string> depthName(int bits) {
  for (const DepthName& depth : kDepthNames) {
    if (depth.bits == bits) return std::string(depth.name);
  }
  return std::nullopt;
}

// A key whose value is text counts only as a non-empty text; numbers count as they are.
const host::Value* usable(const host::Dictionary& dictionary, std::string_view key) {
  const host::Value* value = presentEntry(dictionary, key);
  if (!value) return nullptr;
  if (const std::string* text = value->asString()) return text->empty() ? nullptr : value;
  return value->isNumber() ? value : nullptr;
}

const std::string* usableText(const host::Dictionary& dictionary, std::string_view key) {
  const host::Value* value = usable(dictionary, key);
  return value ? value->asString() : nullptr;
}

std::optional<std::string> textEntry(const host::Dictionary& dictionary, std::string_view key) {
  const std::string* text = usableText(dictionary, key);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

// The value's text form read as a flag: a missing or null value is false.
bool flagOfDescription(const host::Dictionary& dictionary, std::string_view key) {
  const auto entry = dictionary.find(key);
  return entry != dictionary.end() &&
         platform::boolValueOfText(platform::description(entry->second));
}

const char* trueOrFalse(bool flag) { return flag ? "true" : "false"; }

}  // namespace

void readQuickAnalysisSettings(const host::Dictionary& dictionary, Settings& settings) {
  for (const SettingKey& setting : kQuickAnalysisKeys) {
    const host::Value* value = presentEntry(dictionary, setting.key);
    if (!value) continue;
    std::visit(
        [&](auto member) {
          using Field = std::remove_reference_t<decltype(settings.*member)>;
          if constexpr (std::is_same_v<Field, bool>) {
            settings.*member = platform::boolValue(*value);
          } else if constexpr (std::is_same_v<Field, int>) {
            settings.*member = platform::intValue(*value);
          } else {
            settings.*member = platform::doubleValue(*value);
          }
        },
        setting.member);
  }
}

void applyProcessedImageSettings(kit::tvxQAGImageProcessor& processor,
                                 const host::Dictionary& dictionary) {
  if (const std::string* name = usableText(dictionary, "representation")) {
    processor.setProcessedImageRepresentation(
        tvxHelperMethods::imageRepresentationFromString(*name));
  }
  if (const std::string* name = usableText(dictionary, "mimeType")) {
    processor.setProcessedImageMimetype(tvxHelperMethods::mimeTypefromString(*name));
  }
  if (const host::Value* quality = usable(dictionary, "jpegQuality")) {
    processor.setProcessedImageJpegQuality(platform::intValue(*quality));
  }
}

bool takesProcessedOutput(const std::string& path) { return platform::holdsFileOrNothing(path); }

bool leavesOutputAtForbiddenPath(const kit::tvxQAGImageProcessor& processor,
                                 const std::optional<std::string>& pagePath,
                                 const host::Dictionary& dictionary) {
  const std::string* name = usableText(dictionary, "representation");
  const int representation = name ? tvxHelperMethods::imageRepresentationFromString(*name)
                                  : processor.processedImageRepresentation();
  if (representation != kit::IMAGE_REP_FILE && representation != kit::IMAGE_REP_BOTH) return false;
  return pagePath && !takesProcessedOutput(*pagePath);
}

std::shared_ptr<kit::tvxQAFBasicSettingsProfile> readBasicSettingsProfile(
    kit::Environment& kit, const host::Dictionary& dictionary) {
  std::shared_ptr<kit::tvxQAFBasicSettingsProfile> profile = kit.newBasicSettingsProfile();
  if (const std::string* name = usableText(dictionary, "rotateType")) {
    profile->doRotate = tvxHelperMethods::rotateOptionsFromString(*name);
  }
  if (const std::string* name = usableText(dictionary, "cropType")) {
    profile->doCrop = tvxHelperMethods::cropOptionsFromString(*name);
  }
  if (const host::Value* deskew = presentEntry(dictionary, "doDeskew")) {
    profile->doDeskew = platform::boolValue(*deskew);
  }
  if (const host::Value* edge = usable(dictionary, "inputDocShortEdge")) {
    profile->inputDocShortEdge = platform::floatValue(*edge);
  }
  if (const host::Value* edge = usable(dictionary, "inputDocLongEdge")) {
    profile->inputDocLongEdge = platform::floatValue(*edge);
  }
  if (const host::Dictionary* corners = dictionaryEntry(dictionary, "BoundingTetragon")) {
    applyCornerDictionary(*corners, profile->croppingTetragon);
  }
  if (const host::Value* dpi = usable(dictionary, "outputDPI")) {
    profile->outputDPI = platform::intValue(*dpi);
  }
  // Exact names only: "color" leaves the default depth.
  if (const std::string* name = usableText(dictionary, "outputBitDepth")) {
    for (const DepthName& depth : kDepthNames) {
      if (*name == depth.name) profile->outputBitDepth = depth.bits;
    }
  }
  return profile;
}

std::shared_ptr<kit::tvxQAFImagePerfectionProfile> readImagePerfectionProfile(
    kit::Environment& kit, const host::Dictionary& dictionary) {
  std::shared_ptr<kit::tvxQAFImagePerfectionProfile> profile = kit.newImagePerfectionProfile();
  if (auto name = textEntry(dictionary, "name")) profile->name = std::move(name);
  if (auto operations = textEntry(dictionary, "ipOperations"))
    profile->ipOperations = std::move(operations);
  profile->useMRZPassportDetection = flagOfDescription(dictionary, "useMRZPassportDetection");
  profile->useTargetFrameCrop = flagOfDescription(dictionary, "useTargetFrameCrop");
  if (auto path = textEntry(dictionary, "ipOperationsFilePath")) {
    profile->ipOperationsFilePath = std::move(path);
  }
  return profile;
}

std::shared_ptr<kit::TVXImageProcessorConfiguration> formImageProcessorConfiguration(
    kit::Environment& kit, const host::Dictionary& dictionary) {
  const std::string* ippString = usableText(dictionary, "ippString");
  std::shared_ptr<kit::TVXImageProcessorConfiguration> configuration =
      ippString ? kit.newImageProcessorConfiguration(*ippString)
                : kit.newImageProcessorConfiguration();
  if (const std::string* name = usableText(dictionary, "rotateType")) {
    configuration->rotateType = tvxHelperMethods::rotateTypeFromString(*name);
  }
  if (const std::string* name = usableText(dictionary, "outputColorDepth")) {
    for (const DepthName& depth : kDepthNames) {
      if (equalsIgnoringCase(*name, depth.name)) configuration->outputColorDepth = depth.bits;
    }
  }
  if (const std::string* name = usableText(dictionary, "cropType")) {
    configuration->cropType = tvxHelperMethods::cropTypeFromString(*name);
  }
  if (const std::string* name = usableText(dictionary, "deskewType")) {
    configuration->deskewType = tvxHelperMethods::deskewTypeFromString(*name);
  }
  if (const host::Dictionary* dimensions = dictionaryEntry(dictionary, "DocumentDimensions")) {
    if (const host::Value* edge = presentEntry(*dimensions, "shortEdge")) {
      configuration->documentDimensions.shortEdge = platform::floatValue(*edge);
    }
    if (const host::Value* edge = presentEntry(*dimensions, "longEdge")) {
      configuration->documentDimensions.longEdge = platform::floatValue(*edge);
    }
  }
  if (const host::Dictionary* corners = dictionaryEntry(dictionary, "croppingTetragon")) {
    applyCornerDictionary(*corners, configuration->croppingTetragon);
  }
  if (const host::Value* dpi = usable(dictionary, "outputDPI")) {
    configuration->outputDPI = platform::intValue(*dpi);
  }
  if (auto advanced = textEntry(dictionary, "advancedConfiguration")) {
    configuration->advancedConfiguration = std::move(advanced);
  }
  if (const std::string* name = usableText(dictionary, "targetFrameCropType")) {
    configuration->targetFrameCropType = tvxHelperMethods::targetFrameCropTypeFromString(*name);
  }
  return configuration;
}

host::Dictionary describeProcessedImage(const kit::tvxQAGImageProcessor& processor) {
  return {{"representation",
           tvxHelperMethods::getQAFImageRepresentation(processor.processedImageRepresentation())},
          {"mimeType", tvxHelperMethods::getQAFImageMimeType(processor.processedImageMimetype())},
          {"jpegQuality", std::to_string(processor.processedImageJpegQuality())}};
}

// Option names, not the numbers of an image's profile dictionary.
host::Dictionary describeBasicSettingsProfile(const kit::tvxQAFBasicSettingsProfile& profile) {
  host::Dictionary dictionary{
      {"rotateType", tvxHelperMethods::getQAFRotationOptions(profile.doRotate)},
      {"cropType", tvxHelperMethods::getQAFCroppingOptions(profile.doCrop)},
      {"doDeskew", trueOrFalse(profile.doDeskew)},
      {"inputDocShortEdge", platform::fixedText(profile.inputDocShortEdge)},
      {"inputDocLongEdge", platform::fixedText(profile.inputDocLongEdge)},
      {"outputDPI", std::to_string(profile.outputDPI)},
      {"BoundingTetragon", cornerDictionary(profile.croppingTetragon, CornerNumbers::FixedText)},
  };
  if (auto depth = depthName(profile.outputBitDepth)) dictionary.emplace("outputBitDepth", *depth);
  return dictionary;
}

host::Dictionary describeImagePerfectionProfile(const kit::tvxQAFImagePerfectionProfile& profile) {
  host::Dictionary dictionary{
      {"useMRZPassportDetection", trueOrFalse(profile.useMRZPassportDetection)},
      {"useTargetFrameCrop", trueOrFalse(profile.useTargetFrameCrop)},
  };
  if (profile.name) dictionary.emplace("name", *profile.name);
  if (profile.ipOperations) dictionary.emplace("ipOperations", *profile.ipOperations);
  if (profile.ipOperationsFilePath)
    dictionary.emplace("ipOperationsFilePath", *profile.ipOperationsFilePath);
  return dictionary;
}

host::Dictionary JSONFormatOfImageProcessorConfiguration(
    const kit::TVXImageProcessorConfiguration& configuration) {
  host::Dictionary dictionary{
      {"rotateType", tvxHelperMethods::getTVXRotationTypeOptions(configuration.rotateType)},
      {"cropType", tvxHelperMethods::getTVXCropType(configuration.cropType)},
      {"croppingTetragon",
       cornerDictionary(configuration.croppingTetragon, CornerNumbers::FixedText)},
      {"targetFrameCropType",
       tvxHelperMethods::getTargetFrameCrop(configuration.targetFrameCropType)},
      {"deskewType", tvxHelperMethods::getDeskewType(configuration.deskewType)},
      {"DocumentDimensions",
       host::Dictionary{
           {"shortEdge", static_cast<double>(configuration.documentDimensions.shortEdge)},
           {"longEdge", static_cast<double>(configuration.documentDimensions.longEdge)}}},
      {"outputDPI", configuration.outputDPI},
  };
  if (configuration.ippString) dictionary.emplace("ippString", *configuration.ippString);
  if (auto depth = depthName(configuration.outputColorDepth))
    dictionary.emplace("outputColorDepth", *depth);
  if (configuration.advancedConfiguration) {
    dictionary.emplace("advancedConfiguration", *configuration.advancedConfiguration);
  }
  return dictionary;
}

}  // namespace webshell::bridge
