// The check experience: one side of a cheque in a target frame of its proportions. Its criteria
// come before a look that it requires, and its tutorial shows a sample cheque of the side it
// looks for unless the page names one.
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/controls/experiences/experience_kinds.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::controls {

namespace {

using Criteria = kit::tvxQAJCheckCaptureExperienceCriteriaHolder;
using M = kit::ExperienceMessage;

// The sample image is not among them: it waits for the main queue.
constexpr LookStep kCheckLook[] = {LookStep::Tutorial,        LookStep::Watch,
                                   LookStep::Vibration,       LookStep::GuidanceFrame,
                                   LookStep::OuterViewFinder, LookStep::Diagnostics,
                                   LookStep::FrameThickness};

constexpr MessageKey kCheckMessages[] = {
    {"UserInstructionMessage", M::UserInstruction, true},
    {"HoldSteadyMessage", M::HoldSteady, true},
    {"CenterMessage", M::Center, true},
    {"CapturedMessage", M::Captured, true},
    {"ZoomInMessage", M::ZoomIn, true},
    {"ZoomOutMessage", M::ZoomOut, true},
    {"HoldParallelMessage", M::HoldParallel, false},
    {"TutorialDismissMessage", M::TutorialDismiss, true},
    {"RotateMessage", M::Rotate, false},
};

// A flag or a whole number, in the order they are applied; "focusEnabled" is answered as a
// number.
struct CriterionKey {
  std::string_view key;
  bool Criteria::*flag = nullptr;
  int Criteria::*number = nullptr;
};
constexpr CriterionKey kCriteria[] = {
    {"pitchThresholdEnabled", &Criteria::pitchThresholdEnabled},
    {"pitchThreshold", nullptr, &Criteria::pitchThreshold},
    {"rollThresholdEnabled", &Criteria::rollThresholdEnabled},
    {"rollThreshold", nullptr, &Criteria::rollThreshold},
    {"stabilityThresholdEnabled", &Criteria::stabilityThresholdEnabled},
    {"stabilityThreshold", nullptr, &Criteria::stabilityThreshold},
    {"focusEnabled", &Criteria::focusConstraintEnabled},
};

// Indexed by `kit::CheckSide`.
constexpr std::string_view kSideNames[] = {"FRONT", "BACK", "NONE"};

constexpr std::string_view kSampleBundle = "uiimages";
constexpr std::string_view kFrontSample = "demo_check_front";
constexpr std::string_view kBackSample = "demo_check_back";

std::optional<int> sideFromName(const std::string& name) {
  for (int side = 0; side < 3; ++side) {
    if (bridge::equalsIgnoringCase(kSideNames[side], name)) return side;
  }
  return std::nullopt;
}

}  // namespace

const FlowTexts CheckKind::kTexts = {"Please create check capture experience object", "", "", "",
                                     "getCheckCaptureOptions : "};

std::span<const LookStep> CheckKind::look() { return kCheckLook; }
std::span<const MessageKey> CheckKind::messages() { return kCheckMessages; }

std::shared_ptr<CheckKind::Criteria> CheckKind::makeCriteria(kit::Environment& kit) {
  return kit.newCheckCaptureCriteria();
}

std::shared_ptr<CheckKind::Experience> CheckKind::make(
    kit::Environment& kit, std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<Criteria> criteria) {
  return kit.newCheckCaptureExperience(std::move(control), std::move(criteria));
}

void CheckKind::configureCriteria(Criteria& criteria, const host::Dictionary& keys,
                                  bridge::tvxPGLoggingInternal&) {
  for (const CriterionKey& key : kCriteria) {
    const host::Value* value = bridge::presentEntry(keys, key.key);
    if (!value) continue;
    if (key.flag) criteria.*key.flag = platform::boolValue(*value);
    if (key.number) criteria.*key.number = platform::intValue(*value);
  }
  const host::Dictionary* check = bridge::dictionaryEntry(keys, "CheckDetectionSettings");
  if (!check) return;
  kit::CheckDetectionSettings& settings = criteria.checkDetectionSettings;
  if (const std::string* name = bridge::stringEntry(*check, "checkSide")) {
    if (const std::optional<int> side = sideFromName(*name)) settings.checkSide = *side;
  }
  if (const host::Dictionary* detection = bridge::dictionaryEntry(*check, "DetectionSettings"))
    configureDetectionSettings(settings.detection, *detection);
}

host::Dictionary CheckKind::criteriaAnswer(const Criteria& criteria) {
  host::Dictionary answer;
  for (const CriterionKey& key : kCriteria) {
    if (key.flag) answer[std::string(key.key)] = criteria.*key.flag;
    if (key.number) answer[std::string(key.key)] = criteria.*key.number;
  }
  answer["focusEnabled"] = criteria.focusConstraintEnabled ? 1 : 0;
  const kit::CheckDetectionSettings& settings = criteria.checkDetectionSettings;
  host::Dictionary check{{"DetectionSettings", detectionSettingsAnswer(settings.detection)}};
  if (settings.checkSide >= 0 && settings.checkSide < 3)
    check["checkSide"] = kSideNames[settings.checkSide];
  answer["CheckDetectionSettings"] = std::move(check);
  return answer;
}

// The front without criteria or for the front side; the back for the back and for no side.
std::optional<platform::PlatformImage> CheckKind::sampleImage(platform::Platform& platform,
                                                              const Criteria* criteria) {
  const bool front = !criteria || criteria->checkDetectionSettings.checkSide ==
                                      static_cast<int>(kit::CheckSide::Front);
  return platform.resourceBundles().imageNamed(std::string(kSampleBundle),
                                               std::string(front ? kFrontSample : kBackSample));
}

}  // namespace webshell::controls
