// The selfie experience: a face in a target frame. Its criteria come first and its look has only
// vibration and two colours.
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/controls/experiences/criteria_keys.h"
#include "webshellplugin/controls/experiences/experience_kinds.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::controls {

namespace {

using M = kit::ExperienceMessage;

constexpr LookStep kSelfieLook[] = {LookStep::Vibration, LookStep::OuterViewFinder,
                                    LookStep::GuidanceFrame};

constexpr MessageKey kSelfieMessages[] = {
    {"UserInstructionMessage", M::UserInstruction, true},
    {"CapturedMessage", M::Captured, true},
    {"EyesBlinkInstructionMessage", M::EyesBlinkInstruction, false},
};

struct SizeKey {
  std::string_view key;
  double kit::SelfieDetectionSettings::*field;
};
// Answered truncated to whole numbers.
constexpr SizeKey kSizes[] = {
    {"minimumFaceSize", &kit::SelfieDetectionSettings::minimumFaceSize},
    {"faceAngleTolerance", &kit::SelfieDetectionSettings::faceAngleTolerance},
    {"aspectRatio", &kit::SelfieDetectionSettings::targetFrameAspectRatio},
    {"padding", &kit::SelfieDetectionSettings::targetFramePaddingPercent},
};

}  // namespace

template <>
const FlowTexts SelfieKind::kTexts = {"Please create selfie experience object",
                                      "Create selfie Object", "Create Selfie Object With Options",
                                      "Set Selfie Capture Experience"};

template <>
std::span<const LookStep> SelfieKind::look() {
  return kSelfieLook;
}
template <>
std::span<const MessageKey> SelfieKind::messages() {
  return kSelfieMessages;
}

template <>
std::shared_ptr<SelfieKind::Criteria> SelfieKind::makeCriteria(kit::Environment& kit) {
  return kit.newSelfieCaptureCriteria();
}

template <>
std::shared_ptr<SelfieKind::Experience> SelfieKind::make(
    kit::Environment& kit, std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<Criteria> criteria) {
  return kit.newSelfieCaptureExperience(std::move(control), std::move(criteria));
}

template <>
void SelfieKind::configureCriteria(Criteria& criteria, const host::Dictionary& keys,
                                   bridge::tvxPGLoggingInternal& logging) {
  const host::Dictionary* selfie = bridge::dictionaryEntry(keys, "SelfieDetectionSettings");
  if (!selfie) return;
  kit::SelfieDetectionSettings& settings = criteria.selfieDetectionSettings;
  for (const SizeKey& key : kSizes) {
    if (const host::Value* value = bridge::presentEntry(*selfie, key.key))
      settings.*key.field = platform::floatValue(*value);
  }
  logging.logLazily([&] {
    return "---" + platform::description(*selfie) +
           platform::fixedText(settings.targetFramePaddingPercent);
  });
  configureCenterPoint(settings.targetFrameCenter, *selfie);
}

template <>
host::Dictionary SelfieKind::criteriaAnswer(const Criteria& criteria) {
  const kit::SelfieDetectionSettings& settings = criteria.selfieDetectionSettings;
  host::Dictionary selfie{{"centerPoint", centerPointAnswer(settings.targetFrameCenter)}};
  for (const SizeKey& key : kSizes)
    selfie[std::string(key.key)] = platform::saturatingInt32(settings.*key.field);
  return {{"SelfieDetectionSettings", std::move(selfie)}};
}

template <>
void SelfieKind::handOver(Experience& experience, std::shared_ptr<Criteria> criteria) {
  experience.setCriteriaHolder(std::move(criteria));
}

template <>
double SelfieKind::defaultGlareThreshold(const Criteria&) {
  return 0;
}

}  // namespace webshell::controls
