// The guided capture experiences over the camera view, at most one of each kind with the
// criteria holder it was made with, and the actions that bind, configure, read and drive them.
// Binding needs the capture control ID that the page drew. One destroy ends them all; removing
// the camera view ends all but the selfie one. Main thread only.
#pragma once

#include <memory>
#include <string_view>

#include "webshellplugin/controls/experiences/experience_kinds.h"
#include "webshellplugin/controls/tutorial_watch.h"
#include "webshellplugin/host/invoked_command.h"
#include "webshellplugin/kit/capture_experience.h"

namespace webshell::controls {

class CameraControl;

// The experiences that can carry a quick-extraction agent.
enum class ExperienceKind { Check, Passport, FixedAspectRatio, Document };
template <typename Kind>
class ExperienceFlow;

class ExperienceSet {
 public:
  explicit ExperienceSet(CameraControl& camera);
  ~ExperienceSet();
  ExperienceSet(const ExperienceSet&) = delete;
  ExperienceSet& operator=(const ExperienceSet&) = delete;

  bool perform(std::string_view method, const host::Command& command);
  // What removing the camera view ends.
  void releaseForCameraRemoval();
  void destroyExperience(const host::Command& command);
  // Nothing when that experience does not exist.
  std::shared_ptr<kit::tvxQAJCaptureExperience> experience(ExperienceKind kind) const;

  // For the flows.
  CameraControl& camera() const { return camera_; }
  // Checks the page's ID; false after answering a mismatch.
  bool bindable(const host::Value& id, const host::Command& command);
  void armTutorialWatch();
  void answerCodeZeroLater(const host::Command& command);
  void failLater(std::string_view text, const host::Command& command);

 private:
  // The first experience, in the order check, document, passport, fixed aspect ratio, that
  // exists and shows its tutorial.
  std::shared_ptr<kit::tvxQAJCaptureExperience> tutorialShowing() const;

  CameraControl& camera_;
  TutorialWatch watch_;
  std::unique_ptr<ExperienceFlow<CheckKind>> check_;
  std::unique_ptr<ExperienceFlow<DocumentKind>> document_;
  std::unique_ptr<ExperienceFlow<PassportKind>> passport_;
  std::unique_ptr<ExperienceFlow<FixedAspectRatioKind>> fixedAspectRatio_;
  std::unique_ptr<ExperienceFlow<SelfieKind>> selfie_;
};

}  // namespace webshell::controls
