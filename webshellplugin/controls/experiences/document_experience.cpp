// The document experience's actions: bind, options in and out, and the picture requests.
#include <array>
#include <cctype>

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/controls/camera_control.h"
#include "webshellplugin/controls/experiences/experience_set.h"
#include "webshellplugin/controls/experiences/experience_settings.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::controls {

namespace {

using Criteria = kit::tvxQAJDocumentCaptureExperienceCriteriaHolder;
using M = kit::ExperienceMessage;

constexpr std::string_view kNoDocumentExperience = "Please create document experience object";

constexpr LookStep kDocumentLook[] = {LookStep::Tutorial,        LookStep::SampleImage,
                                      LookStep::Vibration,       LookStep::GuidanceFrame,
                                      LookStep::OuterViewFinder, LookStep::Diagnostics,
                                      LookStep::FrameThickness};

struct MessageKey {
  std::string_view key;
  M message;
  bool answered;
};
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

double floatOf(const host::Value& value) { return platform::floatValue(value); }

void configureDetectionSettings(kit::DetectionSettings& settings, const host::Dictionary& keys) {
  if (const host::Dictionary* center = bridge::dictionaryEntry(keys, "centerPoint")) {
    const host::Value* x = bridge::presentEntry(*center, "x");
    const host::Value* y = bridge::presentEntry(*center, "y");
    if (x && y) settings.targetFrameCenter = {floatOf(*x), floatOf(*y)};
  }
  for (const DetectionKey& key : kDetectionKeys) {
    if (const host::Value* value = bridge::presentEntry(keys, key.key))
      settings.*key.field = floatOf(*value);
  }
  if (const host::Value* tolerance = bridge::presentEntry(keys, "toleranceFraction")) {
    settings.horizontalMovementTolerance = floatOf(*tolerance);
    settings.verticalMovementTolerance = floatOf(*tolerance);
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

void configureDocumentCriteria(Criteria& criteria, const host::Dictionary& keys) {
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

host::Dictionary criteriaAnswer(const Criteria& criteria) {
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

}  // namespace

void ExperienceSet::makeDocumentExperience() {
  bridge::Services& services = camera_.services();
  if (!documentCriteria_) documentCriteria_ = services.environment().newDocumentCaptureCriteria();
  if (!document_) {
    document_ = services.environment().newDocumentCaptureExperience(camera_.cameraView(),
                                                                    documentCriteria_);
  }
}

bool ExperienceSet::documentBound(const host::Command& command) {
  if (document_ && documentCriteria_) return true;
  failLater(kNoDocumentExperience, command);
  return false;
}

void ExperienceSet::createDocumentExperience(const host::Command& command) {
  camera_.services().logging().log("Create document Object");
  const host::Value* id = bridge::firstArgument(*command);
  if (!id || !(id->isNumber() || id->isString())) {
    bridge::sendFailureText(camera_.delegate(), bridge::kParametersIncorrect, command->callbackId);
    return;
  }
  if (!bindable(*id, command)) return;
  makeDocumentExperience();
  answerCodeZeroLater(command);
}

void ExperienceSet::createDocumentExperienceWithOptions(const host::Command& command) {
  camera_.services().logging().log("Create document Object");
  const host::Dictionary* bind = bridge::firstDictionary(*command);
  if (!bind) {
    bridge::sendFailureText(camera_.delegate(), bridge::kParametersIncorrect, command->callbackId);
    return;
  }
  const host::Value* id = bridge::presentEntry(*bind, "ImageCaptureControlID");
  if (!bindable(id ? *id : host::Value(0), command)) return;
  makeDocumentExperience();
  setDocumentExperienceOptions(bridge::presentEntry(*bind, "CaptureExperienceOptions"), command);
}

void ExperienceSet::setDocumentCaptureExperienceOptions(const host::Command& command) {
  camera_.services().logging().log("Set document Capture Experience");
  if (!documentBound(command)) return;
  if (command->arguments.empty()) {
    failLater(bridge::kParametersIncorrect, command);
    return;
  }
  setDocumentExperienceOptions(bridge::firstArgument(*command), command);
}

void ExperienceSet::setDocumentExperienceOptions(const host::Value* value,
                                                 const host::Command& command) {
  const host::Dictionary* options = value ? value->asDictionary() : nullptr;
  if (!options) {
    bridge::sendFailureText(camera_.delegate(), bridge::kParametersIncorrect, command->callbackId);
    return;
  }
  if (const host::Dictionary* look = bridge::dictionaryEntry(*options, "LookAndFeel")) {
    if (configureLookAndFeel(camera_, *document_, *look, kDocumentLook, *command,
                             [this] { armTutorialWatch(); }) != LookResult::Applied)
      return;
  }
  if (const host::Dictionary* criteria = bridge::dictionaryEntry(*options, "CaptureCriteria"))
    configureDocumentCriteria(*documentCriteria_, *criteria);
  document_->setDocumentCriteria(documentCriteria_);
  for (const MessageKey& key : kDocumentMessages) {
    const host::Dictionary* messageOptions = bridge::dictionaryEntry(*options, key.key);
    kit::tvxQAJMessage* message = document_->message(key.message);
    if (messageOptions && message &&
        !configureMessage(camera_, *message, *messageOptions, *command))
      return;
  }
  answerCodeZeroLater(command);
}

void ExperienceSet::getDocumentCaptureExperienceOptions(const host::Command& command) {
  if (!documentBound(command)) return;
  host::Dictionary answer{{"LookAndFeel", getLookAndFeel(*document_)},
                          {"CaptureCriteria", criteriaAnswer(*documentCriteria_)}};
  for (const MessageKey& key : kDocumentMessages) {
    const kit::tvxQAJMessage* message = document_->message(key.message);
    if (key.answered && message) answer[std::string(key.key)] = getMessageOptions(*message);
  }
  camera_.services().platform().mainQueue().async(
      [this, command, answer = std::move(answer)]() mutable {
        camera_.delegate().success(std::move(answer), command->callbackId);
      });
}

void ExperienceSet::getDocumentCaptureExperienceDefaultGlareThreshold(
    const host::Command& command) {
  if (!documentBound(command)) return;
  camera_.delegate().success(
      host::Value(platform::description(host::Value(documentCriteria_->defaultGlareThreshold))),
      command->callbackId);
}

void ExperienceSet::takePictureOnDocumentExperience(const host::Command& command) {
  if (!documentBound(command)) return;
  document_->takePicture();
  answerCodeZeroLater(command);
}

void ExperienceSet::takePictureContinuallyOnDocumentExperience(const host::Command& command) {
  if (!documentBound(command)) return;
  document_->takePictureContinually();
  answerCodeZeroLater(command);
}

void ExperienceSet::stopDocumentCapture(const host::Command& command) {
  if (!documentBound(command)) return;
  document_->stopCapture();
  answerCodeZeroLater(command);
}

}  // namespace webshell::controls
