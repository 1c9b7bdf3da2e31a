// The guided capture experiences over the camera view, at most one of each kind with the
// criteria holder it was made with, and the actions that bind, configure, read and drive them.
// Binding needs the capture control ID that the page drew. One destroy ends them all; removing
// the camera view ends all but the selfie one. Main thread only.
#pragma once

#include <memory>
#include <string_view>

#include "webshellplugin/controls/tutorial_watch.h"
#include "webshellplugin/host/invoked_command.h"
#include "webshellplugin/kit/capture_experience.h"

namespace webshell::controls {

class CameraControl;

class ExperienceSet {
 public:
  explicit ExperienceSet(CameraControl& camera) : camera_(camera) {}

  bool perform(std::string_view method, const host::Command& command);
  // What removing the camera view ends.
  void releaseForCameraRemoval();
  TutorialWatch& tutorialWatch() { return watch_; }

  void destroyExperience(const host::Command& command);
  void createDocumentExperience(const host::Command& command);
  void createDocumentExperienceWithOptions(const host::Command& command);
  void takePictureOnDocumentExperience(const host::Command& command);
  void takePictureContinuallyOnDocumentExperience(const host::Command& command);
  void stopDocumentCapture(const host::Command& command);
  void setDocumentCaptureExperienceOptions(const host::Command& command);
  void getDocumentCaptureExperienceOptions(const host::Command& command);
  void getDocumentCaptureExperienceDefaultGlareThreshold(const host::Command& command);

 private:
  // The first experience, in the order check, document, passport, fixed aspect ratio, that
  // exists and shows its tutorial.
  std::shared_ptr<kit::tvxQAJCaptureExperience> tutorialShowing() const;
  void armTutorialWatch();
  // Checks the page's ID; false after answering a mismatch.
  bool bindable(const host::Value& id, const host::Command& command);
  void makeDocumentExperience();
  void setDocumentExperienceOptions(const host::Value* options, const host::Command& command);
  bool documentBound(const host::Command& command);
  void answerCodeZeroLater(const host::Command& command);
  void failLater(std::string_view text, const host::Command& command);

  CameraControl& camera_;
  TutorialWatch watch_;
  std::shared_ptr<kit::tvxQAJDocumentCaptureExperience> document_;
  std::shared_ptr<kit::tvxQAJDocumentCaptureExperienceCriteriaHolder> documentCriteria_;
};

}  // namespace webshell::controls
