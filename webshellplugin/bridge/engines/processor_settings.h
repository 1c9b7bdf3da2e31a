// The page's dictionaries of the processor's settings, read into the kit's objects and written
// back. Enumerations travel as the value maps' upper-case names.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "webshellplugin/host/value.h"
#include "webshellplugin/kit/environment.h"

namespace webshell::bridge {

// Each present, non-null key of the settings dictionary, in the kit's order; the rest keep the
// kit's defaults.
void readQuickAnalysisSettings(const host::Dictionary& dictionary,
                               kit::tvxQAFQuickAnalysisSettings& settings);

std::shared_ptr<kit::tvxQAFBasicSettingsProfile> readBasicSettingsProfile(
    kit::Environment& kit, const host::Dictionary& dictionary);
std::shared_ptr<kit::tvxQAFImagePerfectionProfile> readImagePerfectionProfile(
    kit::Environment& kit, const host::Dictionary& dictionary);
// `formImageProcessorConfiguration:`.
std::shared_ptr<kit::TVXImageProcessorConfiguration> formImageProcessorConfiguration(
    kit::Environment& kit, const host::Dictionary& dictionary);
void applyProcessedImageSettings(kit::tvxQAGImageProcessor& processor,
                                 const host::Dictionary& dictionary);

// Whether the processor's output may be moved over the absolute `path`: a file or nothing lies
// there.
bool takesProcessedOutput(const std::string& path);
// Whether the "ProcessedImage" settings, applied to the processor, would leave its output a file
// for the page's `pagePath`, where it may not go.
bool leavesOutputAtForbiddenPath(const kit::tvxQAGImageProcessor& processor,
                                 const std::optional<std::string>& pagePath,
                                 const host::Dictionary& dictionary);

host::Dictionary describeProcessedImage(const kit::tvxQAGImageProcessor& processor);
host::Dictionary describeBasicSettingsProfile(const kit::tvxQAFBasicSettingsProfile& profile);
host::Dictionary describeImagePerfectionProfile(const kit::tvxQAFImagePerfectionProfile& profile);
// `JSONFormatOfImageProcessorConfiguration:`.
host::Dictionary JSONFormatOfImageProcessorConfiguration(
    const kit::TVXImageProcessorConfiguration& configuration);

}  // namespace webshell::bridge
