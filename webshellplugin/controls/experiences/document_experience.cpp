// The document experience: its criteria with their detection settings, and its keys.
#include <cctype>

#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/controls/experiences/criteria_keys.h"
#include "webshellplugin/controls/experiences/experience_kinds.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::controls {

namespace {

using Criteria = kit::tvxQAJDocumentCaptureExperienceCriteriaHolder;
using M = kit::ExperienceMessage;

constexpr LookStep kDocumentLook[] = {LookStep::Tutorial,        LookStep::SampleImage,
                                      LookStep::Vibration,       LookStep::GuidanceFrame,
                                      LookStep::OuterViewFinder, LookStep::Diagnostics,
                                      LookStep::FrameThickness};

constexpr MessageKey kDocumentMessages[] = {
    {"UserInstructionMessage", M::UserInstruction, true},
    {"HoldSteadyMessage", M::HoldSteady, true},
    {"CenterMessage", M::Center, true},
    {"CapturedMessage", M::Captured, true},
    {"ZoomInMessage", M::ZoomIn, true},
    {"ZoomOutMessage", M::ZoomOut, true},
    {"HoldParallelMessage", M::HoldParallel, false},
    {"TutorialDismissMessage", M::TutorialDismiss, true},
    {"RotateMessage", M::Rotate, false},
    {"TiltForwardMessage", M::TiltForward, true},
    {"TiltUpMessage", M::TiltUp, true},
};

// The criteria in the order they are applied.
constexpr CriterionKey<Criteria> kCriteria[] = {
    {"pitchThresholdEnabled", &Criteria::pitchThresholdEnabled},
    {"rollThresholdEnabled", &Criteria::rollThresholdEnabled},
    {"stabilityThresholdEnabled", &Criteria::stabilityThresholdEnabled},
    {"focusEnabled", &Criteria::focusConstraintEnabled},
    {"glareDetectionEnabled", &Criteria::glareDetectionEnabled},
    {"launchGlareRemoverExperience", &Criteria::launchGlareRemoverExperience},
    {"pitchThreshold", nullptr, &Criteria::pitchThreshold},
    {"rollThreshold", nullptr, &Criteria::rollThreshold},
    {"stabilityThreshold", nullptr, &Criteria::stabilityThreshold},
    {"tiltAngle", nullptr, &Criteria::tiltAngle},
};

}  // namespace

template <>
void DocumentKind::configureCriteria(Criteria& criteria, const host::Dictionary& keys,
                                     bridge::tvxPGLoggingInternal&) {
  configureCriteriaKeys(criteria, keys, kCriteria);
  if (const host::Value* value = bridge::presentEntry(keys, "glareThresholdiOS"))
    criteria.glareThreshold = platform::doubleValue(*value);
  const host::Dictionary* document = bridge::dictionaryEntry(keys, "DocumentDetectionSettings");
  if (!document) return;
  kit::DocumentDetectionSettings& settings = criteria.documentDetectionSettings;
  if (const host::Value* value = bridge::presentEntry(*document, "shortEdgeThreshold"))
    settings.shortAxisThreshold = platform::intValue(*value);
  if (const host::Value* value = bridge::presentEntry(*document, "longEdgeThreshold"))
    settings.longAxisThreshold = platform::intValue(*value);
  if (const std::string* edges = bridge::stringEntry(*document, "edgeDetection")) {
    std::string upper = *edges;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "OMRA") settings.edgeDetection = 0;
    if (upper == "GPUBASED") settings.edgeDetection = 1;
  }
  if (const host::Dictionary* detection = bridge::dictionaryEntry(*document, "DetectionSettings"))
    configureDetectionSettings(settings.detection, *detection);
}

template <>
host::Dictionary DocumentKind::criteriaAnswer(const Criteria& criteria) {
  host::Dictionary answer = criteriaKeysAnswer(criteria, kCriteria);
  answer["glareThresholdiOS"] = criteria.glareThreshold;
  const kit::DocumentDetectionSettings& settings = criteria.documentDetectionSettings;
  answer["DocumentDetectionSettings"] =
      host::Dictionary{{"shortEdgeThreshold", settings.shortAxisThreshold},
                       {"longEdgeThreshold", settings.longAxisThreshold},
                       {"edgeDetection", settings.edgeDetection == 1 ? "GPUBased" : "OMRA"},
                       {"DetectionSettings", detectionSettingsAnswer(settings.detection)}};
  return answer;
}

template <>
const FlowTexts DocumentKind::kTexts = {"Please create document experience object",
                                        "Create document Object", "Create document Object",
                                        "Set document Capture Experience"};

template <>
std::span<const LookStep> DocumentKind::look() {
  return kDocumentLook;
}
template <>
std::span<const MessageKey> DocumentKind::messages() {
  return kDocumentMessages;
}

template <>
std::shared_ptr<DocumentKind::Criteria> DocumentKind::makeCriteria(kit::Environment& kit) {
  return kit.newDocumentCaptureCriteria();
}

template <>
std::shared_ptr<DocumentKind::Experience> DocumentKind::make(
    kit::Environment& kit, std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<Criteria> criteria) {
  return kit.newDocumentCaptureExperience(std::move(control), std::move(criteria));
}

template <>
void DocumentKind::handOver(Experience& experience, std::shared_ptr<Criteria> criteria) {
  experience.setDocumentCriteria(std::move(criteria));
}

template <>
double DocumentKind::defaultGlareThreshold(const Criteria& criteria) {
  return criteria.defaultGlareThreshold;
}

}  // namespace webshell::controls
