// The processor's option actions: the processed-image form, both profiles, the configuration
// that processing starts with, and the processor's output file.
#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/engines/engines.h"
#include "webshellplugin/bridge/engines/processor_settings.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/services.h"

namespace webshell::bridge {

namespace {

constexpr std::string_view kSections[] = {"ProcessedImage", "BasicSettingsProfile",
                                          "ImagePerfectionProfile", "ImageProcessorConfiguration"};

}  // namespace

// Replaces both profiles and the configuration; fails, keeping what it applied, when it leaves
// neither a configuration nor a profile.
void tvxPGEngines::setImageProcessorOptions(const host::Command& command) {
  const host::Dictionary* options = firstDictionary(*command);
  if (!options) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  for (std::string_view section : kSections) {
    const host::Value* value = presentEntry(*options, section);
    if (value && !value->isDictionary())
      return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  }
  const host::Dictionary* processedImage = dictionaryEntry(*options, "ProcessedImage");
  if (processedImage &&
      leavesOutputAtForbiddenPath(processor_, outputs_.pagePath(), *processedImage))
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  kit::Environment& kit = services_.environment();
  if (const host::Dictionary* processed = processedImage) {
    applyProcessedImageSettings(processor_, *processed);
    outputs_.changed(fileOutput());
  }
  const host::Dictionary* basic = dictionaryEntry(*options, "BasicSettingsProfile");
  processor_.setBasicSettingsProfile(basic ? readBasicSettingsProfile(kit, *basic) : nullptr);
  const host::Dictionary* perfection = dictionaryEntry(*options, "ImagePerfectionProfile");
  processor_.setImagePerfectionProfile(perfection ? readImagePerfectionProfile(kit, *perfection)
                                                  : nullptr);
  const host::Dictionary* configuration = dictionaryEntry(*options, "ImageProcessorConfiguration");
  configuration_.set(configuration ? formImageProcessorConfiguration(kit, *configuration)
                                   : nullptr);

  const std::optional<Configuration> stored = configuration_.get();
  if (!(stored && *stored) && !processor_.imagePerfectionProfile() &&
      !processor_.basicSettingsProfile()) {
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  }
  sendCode(0, command);
}

void tvxPGEngines::getImageProcessorOptions(const host::Command& command) {
  delegate_.success(describeOptions(), command->callbackId);
}

host::Dictionary tvxPGEngines::describeOptions() const {
  host::Dictionary options{{"ProcessedImage", describeProcessedImage(processor_)}};
  const auto basic = processor_.basicSettingsProfile();
  options.emplace("BasicSettingsProfile",
                  basic ? host::Value(describeBasicSettingsProfile(*basic)) : host::Value());
  const auto perfection = processor_.imagePerfectionProfile();
  options.emplace(
      "ImagePerfectionProfile",
      perfection ? host::Value(describeImagePerfectionProfile(*perfection)) : host::Value());
  const std::optional<Configuration> configuration = configuration_.get();
  options.emplace("ImageProcessorConfiguration",
                  configuration && *configuration
                      ? host::Value(JSONFormatOfImageProcessorConfiguration(**configuration))
                      : host::Value());
  return options;
}

// The processor's output is moved over that path, so a path that names something other than a
// file fails as the parameters do. The kit is given a private name for it at once, whatever starts
// are under way or inside the kit: whether a run under way sees it is the kit's, so each of them
// takes a place in the file before the page hears the kit's code, and the file's writers that ask
// after the change wait for them. The page is answered the path it named, never the private name.
void tvxPGEngines::specifyProcessedImageFilePath(const host::Command& command) {
  const std::string* path = firstString(*command);
  if (!path) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const std::optional<std::string> absolute =
      services_.imageArray().absoluteImagePathFromRelative(*path);
  if (!absolute || !takesProcessedOutput(*absolute))
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  sendCode(outputs_.specify(*absolute, fileOutput()), command);
}

void tvxPGEngines::getProcessedImageFilePath(const host::Command& command) {
  const std::optional<std::string> path =
      services_.imageArray().relativeImagePathFromAbsolute(outputs_.pagePath());
  delegate_.success(path ? host::Value(*path) : host::Value(), command->callbackId);
}

}  // namespace webshell::bridge
