// The passport experience: the document one's flow and look, with criteria of its own.
#include "webshellplugin/bridge/argument_reader.h"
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

struct FlagKey {
  std::string_view key;
  bool Criteria::*field;
};
struct NumberKey {
  std::string_view key;
  int Criteria::*field;
};
constexpr FlagKey kFlags[] = {
    {"pitchThresholdEnabled", &Criteria::pitchThresholdEnabled},
    {"rollThresholdEnabled", &Criteria::rollThresholdEnabled},
    {"stabilityThresholdEnabled", &Criteria::stabilityThresholdEnabled},
    {"focusEnabled", &Criteria::focusConstraintEnabled},
};
constexpr NumberKey kNumbers[] = {
    {"pitchThreshold", &Criteria::pitchThreshold},
    {"rollThreshold", &Criteria::rollThreshold},
    {"stabilityThreshold", &Criteria::stabilityThreshold},
};

}  // namespace

const FlowTexts PassportKind::kTexts = {
    "Please create passport experience object", "Create passport Object",
    "Create passport Object With Options", "Set Passport Capture Experience"};

std::span<const LookStep> PassportKind::look() { return kPassportLook; }
std::span<const MessageKey> PassportKind::messages() { return kPassportMessages; }

std::shared_ptr<PassportKind::Criteria> PassportKind::makeCriteria(kit::Environment& kit) {
  return kit.newPassportCaptureCriteria();
}

std::shared_ptr<PassportKind::Experience> PassportKind::make(
    kit::Environment& kit, std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<Criteria> criteria) {
  return kit.newPassportCaptureExperience(std::move(control), std::move(criteria));
}

void PassportKind::configureCriteria(Criteria& criteria, const host::Dictionary& keys,
                                     bridge::tvxPGLoggingInternal&) {
  for (const FlagKey& key : kFlags) {
    if (const host::Value* value = bridge::presentEntry(keys, key.key))
      criteria.*key.field = platform::boolValue(*value);
  }
  for (const NumberKey& key : kNumbers) {
    if (const host::Value* value = bridge::presentEntry(keys, key.key))
      criteria.*key.field = platform::intValue(*value);
  }
  const host::Dictionary* passport = bridge::dictionaryEntry(keys, "PassportDetectionSettings");
  const host::Dictionary* detection =
      passport ? bridge::dictionaryEntry(*passport, "DetectionSettings") : nullptr;
  if (detection) configureDetectionSettings(criteria.passportDetectionSettings, *detection);
}

host::Dictionary PassportKind::criteriaAnswer(const Criteria& criteria) {
  host::Dictionary answer;
  for (const FlagKey& key : kFlags) answer[std::string(key.key)] = criteria.*key.field;
  answer["focusEnabled"] = criteria.focusConstraintEnabled ? 1 : 0;
  for (const NumberKey& key : kNumbers) answer[std::string(key.key)] = criteria.*key.field;
  answer["PassportDetectionSettings"] = host::Dictionary{
      {"DetectionSettings", detectionSettingsAnswer(criteria.passportDetectionSettings)}};
  return answer;
}

}  // namespace webshell::controls
