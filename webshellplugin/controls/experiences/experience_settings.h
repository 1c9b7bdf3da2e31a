// What the guided experiences share: the message options that configure one on-screen message
// and their answer, and the look-and-feel block, each experience taking its keys in its own
// order. A refused colour answers the command "Invalid color" and the action stops there, with
// what came before it applied.
#pragma once

#include <optional>
#include <span>

#include "webshellplugin/controls/control_base.h"
#include "webshellplugin/kit/capture_experience.h"

namespace webshell::controls {

inline constexpr std::string_view kInvalidImagePath = "Invalid image path";

// False when a colour was refused.
bool configureMessage(const ControlBase& control, kit::tvxQAJMessage& message,
                      const host::Dictionary& options, const host::InvokedCommand& command);
host::Dictionary getMessageOptions(const kit::tvxQAJMessage& message);

// 1 to 4 for the four names, any case; 3 (landscape) for anything else.
int getOrientationFromString(const host::Value* value);

// The look-and-feel keys, in the order an experience applies them.
enum class LookStep {
  Tutorial,         // "enableAnimationTutor"
  SampleImage,      // "tutorialSampleImagePath", then the tutorial watch is armed
  Watch,            // the tutorial watch alone; the kind sets its sample image later
  OuterViewFinder,  // "outerViewFinderColor"
  Vibration,        // "vibrationEnabled"
  GuidanceFrame,    // "guidanceFrameColor"
  FrameThickness,   // "guidanceFrameThickness"
  Diagnostics,      // "diagnosticsViewEnabled"
};

enum class LookResult { Applied, InvalidColor, InvalidImagePath };

// Applies the block; `armWatch` runs at the sample image or watch step.
LookResult configureLookAndFeel(const ControlBase& control,
                                kit::tvxQAJCaptureExperience& experience,
                                const host::Dictionary& look, std::span<const LookStep> order,
                                const host::InvokedCommand& command,
                                const std::function<void()>& armWatch);
host::Dictionary getLookAndFeel(const kit::tvxQAJCaptureExperience& experience);

// The image at the path under the app's resources; nothing when none is there or the path
// leaves the resources.
std::optional<platform::PlatformImage> getImageFromResourcePath(bridge::Services& services,
                                                                const std::string& path);

}  // namespace webshell::controls
