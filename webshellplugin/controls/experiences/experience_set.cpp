#include "webshellplugin/controls/experiences/experience_set.h"

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/controls/camera_control.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::controls {

namespace {

constexpr bridge::Method<ExperienceSet> kMethods[] = {
    {"destroyExperience", &ExperienceSet::destroyExperience},
    {"createDocumentExperience", &ExperienceSet::createDocumentExperience},
    {"createDocumentExperienceWithOptions", &ExperienceSet::createDocumentExperienceWithOptions},
    {"takePictureOnDocumentExperience", &ExperienceSet::takePictureOnDocumentExperience},
    {"takePictureContinuallyOnDocumentExperience",
     &ExperienceSet::takePictureContinuallyOnDocumentExperience},
    {"stopDocumentCapture", &ExperienceSet::stopDocumentCapture},
    {"setDocumentCaptureExperienceOptions", &ExperienceSet::setDocumentCaptureExperienceOptions},
    {"getDocumentCaptureExperienceOptions", &ExperienceSet::getDocumentCaptureExperienceOptions},
    {"getDocumentCaptureExperienceDefaultGlareThreshold",
     &ExperienceSet::getDocumentCaptureExperienceDefaultGlareThreshold},
};

constexpr std::string_view kInvalidCaptureControlID = "Invalid Capture Control ID";

}  // namespace

bool ExperienceSet::perform(std::string_view method, const host::Command& command) {
  return bridge::performFrom<ExperienceSet>(*this, kMethods, method, command);
}

std::shared_ptr<kit::tvxQAJCaptureExperience> ExperienceSet::tutorialShowing() const {
  for (const std::shared_ptr<kit::tvxQAJCaptureExperience>& experience :
       {std::shared_ptr<kit::tvxQAJCaptureExperience>(document_)}) {
    if (experience && experience->tutorialEnabled()) return experience;
  }
  return nullptr;
}

void ExperienceSet::armTutorialWatch() { watch_.arm(tutorialShowing(), camera_.cameraView()); }

void ExperienceSet::releaseForCameraRemoval() {
  watch_.disarm();
  document_.reset();
  documentCriteria_.reset();
}

void ExperienceSet::destroyExperience(const host::Command& command) {
  watch_.disarm();
  document_.reset();
  documentCriteria_.reset();
  bridge::sendCodeAnswer(camera_.delegate(), camera_.services().environment().errors(), 0,
                         command->callbackId);
}

void ExperienceSet::answerCodeZeroLater(const host::Command& command) {
  camera_.services().platform().mainQueue().async([this, command] {
    bridge::sendCodeAnswer(camera_.delegate(), camera_.services().environment().errors(), 0,
                           command->callbackId);
  });
}

void ExperienceSet::failLater(std::string_view text, const host::Command& command) {
  camera_.services().platform().mainQueue().async([this, text, command] {
    bridge::sendFailureText(camera_.delegate(), text, command->callbackId);
  });
}

bool ExperienceSet::bindable(const host::Value& id, const host::Command& command) {
  if (platform::intValue(id) == camera_.captureControlID()) return true;
  failLater(kInvalidCaptureControlID, command);
  return false;
}

}  // namespace webshell::controls
