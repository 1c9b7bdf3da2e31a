// The fixed-aspect-ratio experience: a target frame of one aspect ratio, with criteria of its
// own; its look goes on in the shared order.
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/controls/experiences/criteria_keys.h"
#include "webshellplugin/controls/experiences/experience_kinds.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::controls {

namespace {

using Criteria = kit::TVXFixedAspectRatioCaptureExperienceCriteriaHolder;
using M = kit::ExperienceMessage;

constexpr LookStep kFixedAspectRatioLook[] = {LookStep::Tutorial,        LookStep::SampleImage,
                                              LookStep::OuterViewFinder, LookStep::Vibration,
                                              LookStep::GuidanceFrame,   LookStep::FrameThickness,
                                              LookStep::Diagnostics};

constexpr MessageKey kFixedAspectRatioMessages[] = {
    {"UserInstructionMessage", M::UserInstruction, true},
    {"HoldSteadyMessage", M::HoldSteady, true},
    {"CapturedMessage", M::Captured, true},
    {"HoldParallelMessage", M::HoldParallel, true},
    {"TutorialDismissMessage", M::TutorialDismiss, true},
    {"TiltForwardMessage", M::TiltForward, true},
    {"TiltUpMessage", M::TiltUp, true},
};

// The criteria in the order they are applied, before the delay; the delay is answered
// truncated.
constexpr CriterionKey<Criteria> kCriteria[] = {
    {"stabilityThresholdEnabled", &Criteria::stabilityThresholdEnabled},
    {"stabilityThreshold", nullptr, &Criteria::stabilityThreshold},
    {"pitchThresholdEnabled", &Criteria::pitchThresholdEnabled},
    {"pitchThreshold", nullptr, &Criteria::pitchThreshold},
    {"focusEnabled", &Criteria::focusConstraintEnabled},
    {"rollThresholdEnabled", &Criteria::rollThresholdEnabled},
    {"rollThreshold", nullptr, &Criteria::rollThreshold},
    {"refoucsBeforeCaptureEnabled", &Criteria::refocusBeforeCaptureEnabled},
    {"pageDetectionEnabled", &Criteria::pageDetectionEnabled, nullptr, false},
    {"glareDetectionEnabled", &Criteria::glareDetectionEnabled},
    {"launchGlareRemoverExperience", &Criteria::launchGlareRemoverExperience},
    {"tiltAngle", nullptr, &Criteria::tiltAngle},
};

}  // namespace

template <>
const FlowTexts FixedAspectRatioKind::kTexts = {
    "Please create fixed aspect ratio experience object", "", "", "",
    "capture experience options are "};

template <>
std::span<const LookStep> FixedAspectRatioKind::look() {
  return kFixedAspectRatioLook;
}
template <>
std::span<const MessageKey> FixedAspectRatioKind::messages() {
  return kFixedAspectRatioMessages;
}

template <>
std::shared_ptr<FixedAspectRatioKind::Criteria> FixedAspectRatioKind::makeCriteria(
    kit::Environment& kit) {
  return kit.newFixedAspectRatioCaptureCriteria();
}

template <>
std::shared_ptr<FixedAspectRatioKind::Experience> FixedAspectRatioKind::make(
    kit::Environment& kit, std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<Criteria> criteria) {
  return kit.newFixedAspectRatioCaptureExperience(std::move(control), std::move(criteria));
}

template <>
void FixedAspectRatioKind::configureCriteria(Criteria& criteria, const host::Dictionary& keys,
                                             bridge::tvxPGLoggingInternal&) {
  configureCriteriaKeys(criteria, keys, kCriteria);
  // Each key sets a field of its own, so the delay may follow the table.
  if (const host::Value* delay = bridge::presentEntry(keys, "holdSteadyDelay"))
    criteria.holdSteadyDelay = platform::floatValue(*delay);
  if (const host::Value* threshold = bridge::presentEntry(keys, "glareThresholdiOS"))
    criteria.glareThreshold = platform::doubleValue(*threshold);
  const host::Dictionary* far = bridge::dictionaryEntry(keys, "FarDetectionSettings");
  const host::Dictionary* detection =
      far ? bridge::dictionaryEntry(*far, "DetectionSettings") : nullptr;
  if (!detection) return;
  kit::DetectionSettings& settings = criteria.farDetectionSettings;
  configureCenterPoint(settings.targetFrameCenter, *detection);
  if (const host::Value* ratio = bridge::presentEntry(*detection, "aspectRatio"))
    settings.targetFrameAspectRatio = platform::floatValue(*ratio);
  if (const host::Value* padding = bridge::presentEntry(*detection, "padding"))
    settings.targetFramePaddingPercent = platform::floatValue(*padding);
}

template <>
host::Dictionary FixedAspectRatioKind::criteriaAnswer(const Criteria& criteria) {
  host::Dictionary answer = criteriaKeysAnswer(criteria, kCriteria);
  answer["holdSteadyDelay"] = platform::saturatingInt32(criteria.holdSteadyDelay);
  answer["glareThresholdiOS"] = criteria.glareThreshold;
  const kit::DetectionSettings& settings = criteria.farDetectionSettings;
  const auto single = [](double value) { return host::Value(static_cast<float>(value)); };
  answer["FarDetectionSettings"] = host::Dictionary{
      {"DetectionSettings",
       host::Dictionary{{"centerPoint", centerPointAnswer(settings.targetFrameCenter)},
                        {"aspectRatio", single(settings.targetFrameAspectRatio)},
                        {"padding", single(settings.targetFramePaddingPercent)}}}};
  return answer;
}

template <>
void FixedAspectRatioKind::handOver(Experience& experience, std::shared_ptr<Criteria> criteria) {
  experience.setFarCriteria(std::move(criteria));
}

template <>
double FixedAspectRatioKind::defaultGlareThreshold(const Criteria& criteria) {
  return criteria.defaultGlareThreshold;
}

}  // namespace webshell::controls
