#include "webshellplugin/controls/experiences/experience_settings.h"

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/platform/coercions.h"
#include "webshellplugin/platform/files.h"

namespace webshell::controls {

namespace {

// Slot 0 has no name.
constexpr std::string_view kOrientations[] = {"", "PORTRAIT", "REVERSEPORTRAIT", "LANDSCAPE",
                                              "REVERSELANDSCAPE"};
constexpr int kLandscape = 3;
// The page's way to leave the font alone: this name with a negative size.
constexpr std::string_view kKeepFontName = "HelveticaNeue";
constexpr double kDefaultFontSize = 20;

float floatOf(const host::Dictionary& dictionary, std::string_view key) {
  const host::Value* value = bridge::presentEntry(dictionary, key);
  return value ? platform::floatValue(*value) : 0.0f;
}

std::optional<kit::tvxQAJMessageFont> fontFromOptions(bridge::Services& services,
                                                      const host::Dictionary& options) {
  const std::string* name = bridge::stringEntry(options, "fontName");
  const double size = floatOf(options, "fontSize");
  if (size < 0 && name && *name == kKeepFontName) return std::nullopt;
  if (!name || !services.platform().fonts().hasFont(*name)) return std::nullopt;
  return kit::tvxQAJMessageFont{*name, size < 0 ? kDefaultFontSize : size};
}

// Sets the colour when the key counts; false when it was refused.
bool colorKey(const ControlBase& control, const host::Dictionary& options, std::string_view key,
              const host::InvokedCommand& command, platform::Color& color) {
  const host::Value* value = bridge::presentEntry(options, key);
  if (!value) return true;
  const std::string* text = value->asString();
  const std::optional<platform::Color> parsed =
      control.colorWithHexString(text ? std::string_view(*text) : std::string_view(), command);
  if (!parsed) return false;
  color = *parsed;
  return true;
}

}  // namespace

int getOrientationFromString(const host::Value* value) {
  const std::string* text = value ? value->asString() : nullptr;
  if (text) {
    for (int slot = 1; slot < 5; ++slot) {
      if (bridge::equalsIgnoringCase(*text, kOrientations[slot])) return slot;
    }
  }
  return kLandscape;
}

bool configureMessage(const ControlBase& control, kit::tvxQAJMessage& message,
                      const host::Dictionary& options, const host::InvokedCommand& command) {
  if (const std::string* text = bridge::stringEntry(options, "message")) message.message = *text;
  if (!colorKey(control, options, "textColor", command, message.textColor)) return false;
  if (!colorKey(control, options, "backgroundColor", command, message.backGroundColor))
    return false;
  if (const host::Value* visible = bridge::presentEntry(options, "visible"))
    message.hidden = !platform::boolValue(*visible);
  message.orientation = getOrientationFromString(bridge::presentEntry(options, "orientation"));
  if (const host::Dictionary* size = bridge::dictionaryEntry(options, "size")) {
    const float width = floatOf(*size, "width"), height = floatOf(*size, "height");
    if (width >= 0 && height >= 0 && !(width == 0 && height == 0)) {
      message.width = width;
      message.height = height;
    }
  }
  if (const host::Dictionary* position = bridge::dictionaryEntry(options, "position")) {
    const float x = floatOf(*position, "x"), y = floatOf(*position, "y");
    if (x >= 0 && y >= 0) message.position = {x, y};
  }
  if (const host::Dictionary* font = bridge::dictionaryEntry(options, "fontiOS")) {
    if (auto chosen = fontFromOptions(control.services(), *font)) message.font = *chosen;
  }
  return true;
}

host::Dictionary getMessageOptions(const kit::tvxQAJMessage& message) {
  host::Dictionary answer{
      {"textColor", ControlBase::stringFromColor(message.textColor)},
      {"backgroundColor", ControlBase::stringFromColor(message.backGroundColor)},
      {"visible", !message.hidden},
      {"fontiOS", message.font ? host::Dictionary{{"fontName", message.font->fontName},
                                                  {"fontSize", message.font->pointSize}}
                               : host::Dictionary{}},
      {"size", host::Dictionary{{"width", message.width}, {"height", message.height}}},
      {"position", host::Dictionary{{"x", message.position.x}, {"y", message.position.y}}},
      {"fontAndroid", host::Dictionary{}}};
  if (!message.message.empty()) answer["message"] = message.message;
  if (message.orientation >= 1 && message.orientation <= 4)
    answer["orientation"] = kOrientations[message.orientation];
  return answer;
}

LookResult configureLookAndFeel(const ControlBase& control,
                                kit::tvxQAJCaptureExperience& experience,
                                const host::Dictionary& look, std::span<const LookStep> order,
                                const host::InvokedCommand& command,
                                const std::function<void()>& armWatch) {
  const auto flag = [&](std::string_view key, auto set) {
    if (const host::Value* value = bridge::presentEntry(look, key))
      set(platform::boolValue(*value));
  };
  for (LookStep step : order) {
    switch (step) {
      case LookStep::Tutorial:
        flag("enableAnimationTutor", [&](bool on) { experience.setTutorialEnabled(on); });
        break;
      case LookStep::SampleImage: {
        const std::string* path = bridge::stringEntry(look, "tutorialSampleImagePath");
        if (path && !path->empty() && experience.tutorialEnabled()) {
          std::optional<platform::PlatformImage> image =
              getImageFromResourcePath(control.services(), *path);
          if (!image) {
            bridge::sendFailureText(control.delegate(), kInvalidImagePath, command.callbackId);
            return LookResult::InvalidImagePath;
          }
          experience.setTutorialSampleImage(std::move(*image));
        }
        armWatch();
        break;
      }
      case LookStep::Watch:
        armWatch();
        break;
      case LookStep::OuterViewFinder:
        if (!colorKey(control, look, "outerViewFinderColor", command,
                      experience.outerViewfinderColor))
          return LookResult::InvalidColor;
        break;
      case LookStep::Vibration:
        flag("vibrationEnabled", [&](bool on) { experience.vibrationEnabled = on; });
        break;
      case LookStep::GuidanceFrame:
        if (!colorKey(control, look, "guidanceFrameColor", command, experience.guidanceFrameColor))
          return LookResult::InvalidColor;
        break;
      case LookStep::FrameThickness:
        if (const host::Value* value = bridge::presentEntry(look, "guidanceFrameThickness"))
          experience.guidanceFrameThickness = platform::intValue(*value);
        break;
      case LookStep::Diagnostics:
        flag("diagnosticsViewEnabled", [&](bool on) { experience.diagnosticsViewEnabled = on; });
        break;
    }
  }
  return LookResult::Applied;
}

host::Dictionary getLookAndFeel(const kit::tvxQAJCaptureExperience& experience) {
  return {{"enableAnimationTutor", experience.tutorialEnabled()},
          {"outerViewFinderColor", ControlBase::stringFromColor(experience.outerViewfinderColor)},
          {"guidanceFrameColor", ControlBase::stringFromColor(experience.guidanceFrameColor)},
          {"vibrationEnabled", experience.vibrationEnabled},
          {"guidanceFrameThickness", experience.guidanceFrameThickness},
          {"diagnosticsViewEnabled", experience.diagnosticsViewEnabled}};
}

std::optional<platform::PlatformImage> getImageFromResourcePath(bridge::Services& services,
                                                                const std::string& path) {
  platform::Platform& platform = services.platform();
  const std::optional<std::string> file = platform::pathBelow(platform.paths().resources(), path);
  return file ? platform.codec().loadFile(*file) : std::nullopt;
}

}  // namespace webshell::controls
