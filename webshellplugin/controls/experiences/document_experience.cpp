// The document experience: its criteria with their detection settings, and its keys.
#include <cctype>

#include "webshellplugin/bridge/argument_reader.h"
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

struct FlagKey {
  std::string_view key;
  bool Criteria::*field;
};
struct NumberKey {
  std::string_view key;
  int Criteria::*field;
};
// The criteria in the order they are applied; "focusEnabled" is answered as a number.
constexpr FlagKey kCriteriaFlags[] = {
    {"pitchThresholdEnabled", &Criteria::pitchThresholdEnabled},
    {"rollThresholdEnabled", &Criteria::rollThresholdEnabled},
    {"stabilityThresholdEnabled", &Criteria::stabilityThresholdEnabled},
    {"focusEnabled", &Criteria::focusConstraintEnabled},
    {"glareDetectionEnabled", &Criteria::glareDetectionEnabled},
    {"launchGlareRemoverExperience", &Criteria::launchGlareRemoverExperience},
};
constexpr NumberKey kCriteriaNumbers[] = {
    {"pitchThreshold", &Criteria::pitchThreshold},
    {"rollThreshold", &Criteria::rollThreshold},
    {"stabilityThreshold", &Criteria::stabilityThreshold},
    {"tiltAngle", &Criteria::tiltAngle},
};

struct DetectionKey {
  std::string_view key;
  double kit::DetectionSettings::*field;
};
constexpr DetectionKey kDetectionKeys[] = {
    {"aspectRatio", &kit::DetectionSettings::targetFrameAspectRatio},
    {"padding", &kit::DetectionSettings::targetFramePaddingPercent},
    {"minFillFraction", &kit::DetectionSettings::zoomMinFillFraction},
    {"maxFillFraction", &kit::DetectionSettings::zoomMaxFillFraction},
    {"maxSkewAngle", &kit::DetectionSettings::turnSkewAngleTolerance},
};

}  // namespace

void DocumentKind::configureCriteria(Criteria& criteria, const host::Dictionary& keys,
                                     bridge::tvxPGLoggingInternal&) {
  for (const FlagKey& key : kCriteriaFlags) {
    if (const host::Value* value = bridge::presentEntry(keys, key.key))
      criteria.*key.field = platform::boolValue(*value);
  }
  for (const NumberKey& key : kCriteriaNumbers) {
    if (const host::Value* value = bridge::presentEntry(keys, key.key))
      criteria.*key.field = platform::intValue(*value);
  }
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

host::Dictionary DocumentKind::criteriaAnswer(const Criteria& criteria) {
  host::Dictionary answer;
  for (const FlagKey& key : kCriteriaFlags) answer[std::string(key.key)] = criteria.*key.field;
  answer["focusEnabled"] = criteria.focusConstraintEnabled ? 1 : 0;
  for (const NumberKey& key : kCriteriaNumbers) answer[std::string(key.key)] = criteria.*key.field;
  answer["glareThresholdiOS"] = criteria.glareThreshold;
  const kit::DocumentDetectionSettings& settings = criteria.documentDetectionSettings;
  answer["DocumentDetectionSettings"] =
      host::Dictionary{{"shortEdgeThreshold", settings.shortAxisThreshold},
                       {"longEdgeThreshold", settings.longAxisThreshold},
                       {"edgeDetection", settings.edgeDetection == 1 ? "GPUBased" : "OMRA"},
                       {"DetectionSettings", detectionSettingsAnswer(settings.detection)}};
  return answer;
}

void configureDetectionSettings(kit::DetectionSettings& settings, const host::Dictionary& keys) {
  if (const host::Dictionary* center = bridge::dictionaryEntry(keys, "centerPoint")) {
    const host::Value* x = bridge::presentEntry(*center, "x");
    const host::Value* y = bridge::presentEntry(*center, "y");
    if (x && y) settings.targetFrameCenter = {platform::floatValue(*x), platform::floatValue(*y)};
  }
  for (const DetectionKey& key : kDetectionKeys) {
    if (const host::Value* value = bridge::presentEntry(keys, key.key))
      settings.*key.field = platform::floatValue(*value);
  }
  if (const host::Value* tolerance = bridge::presentEntry(keys, "toleranceFraction")) {
    settings.horizontalMovementTolerance = platform::floatValue(*tolerance);
    settings.verticalMovementTolerance = platform::floatValue(*tolerance);
  }
}

host::Dictionary detectionSettingsAnswer(const kit::DetectionSettings& settings) {
  const auto single = [](double value) { return host::Value(static_cast<float>(value)); };
  host::Dictionary answer{
      {"centerPoint", host::Dictionary{{"x", single(settings.targetFrameCenter.x)},
                                       {"y", single(settings.targetFrameCenter.y)}}},
      {"toleranceFraction", single(settings.horizontalMovementTolerance)}};
  for (const DetectionKey& key : kDetectionKeys)
    answer[std::string(key.key)] = single(settings.*key.field);
  return answer;
}

const FlowTexts DocumentKind::kTexts = {"Please create document experience object",
                                        "Create document Object", "Create document Object",
                                        "Set document Capture Experience"};

std::span<const LookStep> DocumentKind::look() { return kDocumentLook; }
std::span<const MessageKey> DocumentKind::messages() { return kDocumentMessages; }

std::shared_ptr<DocumentKind::Criteria> DocumentKind::makeCriteria(kit::Environment& kit) {
  return kit.newDocumentCaptureCriteria();
}

std::shared_ptr<DocumentKind::Experience> DocumentKind::make(
    kit::Environment& kit, std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<Criteria> criteria) {
  return kit.newDocumentCaptureExperience(std::move(control), std::move(criteria));
}

}  // namespace webshell::controls
