// The check experience: one side of a cheque in a target frame of its proportions. Its criteria
// come before a look that it requires, and its tutorial shows a sample cheque of the side it
// looks for unless the page names one.
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/controls/experiences/criteria_keys.h"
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

// The criteria in the order they are applied.
constexpr CriterionKey<Criteria> kCriteria[] = {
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

template <>
const FlowTexts CheckKind::kTexts = {"Please create check capture experience object", "", "", "",
                                     "getCheckCaptureOptions : "};

template <>
std::span<const LookStep> CheckKind::look() {
  return kCheckLook;
}
template <>
std::span<const MessageKey> CheckKind::messages() {
  return kCheckMessages;
}

template <>
std::shared_ptr<CheckKind::Criteria> CheckKind::makeCriteria(kit::Environment& kit) {
  return kit.newCheckCaptureCriteria();
}

template <>
std::shared_ptr<CheckKind::Experience> CheckKind::make(
    kit::Environment& kit, std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<Criteria> criteria) {
  return kit.newCheckCaptureExperience(std::move(control), std::move(criteria));
}

template <>
void CheckKind::configureCriteria(Criteria& criteria, const host::Dictionary& keys,
                                  bridge::tvxPGLoggingInternal&) {
  configureCriteriaKeys(criteria, keys, kCriteria);
  const host::Dictionary* check = bridge::dictionaryEntry(keys, "CheckDetectionSettings");
  if (!check) return;
  kit::CheckDetectionSettings& settings = criteria.checkDetectionSettings;
  if (const std::string* name = bridge::stringEntry(*check, "checkSide")) {
    if (const std::optional<int> side = sideFromName(*name)) settings.checkSide = *side;
  }
  if (const host::Dictionary* detection = bridge::dictionaryEntry(*check, "DetectionSettings"))
    configureDetectionSettings(settings.detection, *detection);
}

template <>
host::Dictionary CheckKind::criteriaAnswer(const Criteria& criteria) {
  host::Dictionary answer = criteriaKeysAnswer(criteria, kCriteria);
  const kit::CheckDetectionSettings& settings = criteria.checkDetectionSettings;
  host::Dictionary check{{"DetectionSettings", detectionSettingsAnswer(settings.detection)}};
  if (settings.checkSide >= 0 && settings.checkSide < 3)
    check["checkSide"] = kSideNames[settings.checkSide];
  answer["CheckDetectionSettings"] = std::move(check);
  return answer;
}

// The front without criteria or for the front side; the back for the back and for no side.
template <>
std::optional<platform::PlatformImage> CheckKind::sampleImage(platform::Platform& platform,
                                                              const Criteria* criteria) {
  const bool front = !criteria || criteria->checkDetectionSettings.checkSide ==
                                      static_cast<int>(kit::CheckSide::Front);
  return platform.resourceBundles().imageNamed(std::string(kSampleBundle),
                                               std::string(front ? kFrontSample : kBackSample));
}

template <>
void CheckKind::handOver(Experience& experience, std::shared_ptr<Criteria> criteria) {
  experience.setCheckCriteria(std::move(criteria));
}

template <>
double CheckKind::defaultGlareThreshold(const Criteria&) {
  return 0;
}

}  // namespace webshell::controls
