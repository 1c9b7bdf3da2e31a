// The passport experience: the document one's flow and look, with criteria of its own.
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/controls/experiences/criteria_keys.h"
#include "webshellplugin/controls/experiences/experience_kinds.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::controls {

namespace {

using Criteria = kit::TVXPassportCaptureExperienceCriteriaHolder;
using M = kit::ExperienceMessage;

constexpr LookStep kPassportLook[] = {LookStep::Tutorial,        LookStep::SampleImage,
                                      LookStep::Vibration,       LookStep::GuidanceFrame,
                                      LookStep::OuterViewFinder, LookStep::Diagnostics,
                                      LookStep::FrameThickness};

constexpr MessageKey kPassportMessages[] = {
    {"UserInstructionMessage", M::UserInstruction, true},
    {"HoldSteadyMessage", M::HoldSteady, true},
    {"TutorialDismissMessage", M::TutorialDismiss, true},
    {"CenterMessage", M::Center, true},
    {"CapturedMessage", M::Captured, true},
    {"ZoomInMessage", M::ZoomIn, true},
    {"ZoomOutMessage", M::ZoomOut, true},
    {"HoldParallelMessage", M::HoldParallel, false},
    {"RotateMessage", M::Rotate, false},
};

constexpr CriterionKey<Criteria> kCriteria[] = {
    {"pitchThresholdEnabled", &Criteria::pitchThresholdEnabled},
    {"rollThresholdEnabled", &Criteria::rollThresholdEnabled},
    {"stabilityThresholdEnabled", &Criteria::stabilityThresholdEnabled},
    {"focusEnabled", &Criteria::focusConstraintEnabled},
    {"pitchThreshold", nullptr, &Criteria::pitchThreshold},
    {"rollThreshold", nullptr, &Criteria::rollThreshold},
    {"stabilityThreshold", nullptr, &Criteria::stabilityThreshold},
};

}  // namespace

template <>
const FlowTexts PassportKind::kTexts = {
    "Please create passport experience object", "Create passport Object",
    "Create passport Object With Options", "Set Passport Capture Experience"};

template <>
std::span<const LookStep> PassportKind::look() {
  return kPassportLook;
}
template <>
std::span<const MessageKey> PassportKind::messages() {
  return kPassportMessages;
}

template <>
std::shared_ptr<PassportKind::Criteria> PassportKind::makeCriteria(kit::Environment& kit) {
  return kit.newPassportCaptureCriteria();
}

template <>
std::shared_ptr<PassportKind::Experience> PassportKind::make(
    kit::Environment& kit, std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<Criteria> criteria) {
  return kit.newPassportCaptureExperience(std::move(control), std::move(criteria));
}

template <>
void PassportKind::configureCriteria(Criteria& criteria, const host::Dictionary& keys,
                                     bridge::tvxPGLoggingInternal&) {
  configureCriteriaKeys(criteria, keys, kCriteria);
  const host::Dictionary* passport = bridge::dictionaryEntry(keys, "PassportDetectionSettings");
  const host::Dictionary* detection =
      passport ? bridge::dictionaryEntry(*passport, "DetectionSettings") : nullptr;
  if (detection) configureDetectionSettings(criteria.passportDetectionSettings, *detection);
}

template <>
host::Dictionary PassportKind::criteriaAnswer(const Criteria& criteria) {
  host::Dictionary answer = criteriaKeysAnswer(criteria, kCriteria);
  answer["PassportDetectionSettings"] = host::Dictionary{
      {"DetectionSettings", detectionSettingsAnswer(criteria.passportDetectionSettings)}};
  return answer;
}

template <>
void PassportKind::handOver(Experience& experience, std::shared_ptr<Criteria> criteria) {
  experience.setPassportCriteria(std::move(criteria));
}

template <>
double PassportKind::defaultGlareThreshold(const Criteria&) {
  return 0;
}

}  // namespace webshell::controls
