// Ends an experience's tutorial with a single tap on the camera view. One watch at a time: it
// remembers the experience it observes, so that arming it again there does nothing, and a tap, a
// change or a disarm acts on that experience alone, never on one it did not start on.
#pragma once

#include <memory>

#include "webshellplugin/kit/capture_experience.h"
#include "webshellplugin/platform/view.h"

namespace webshell::controls {

class TutorialWatch {
 public:
  TutorialWatch() = default;
  ~TutorialWatch() { disarm(); }
  TutorialWatch(const TutorialWatch&) = delete;
  TutorialWatch& operator=(const TutorialWatch&) = delete;

  // Observes the experience and puts the tap recogniser on the camera view; nothing when it
  // watches that experience already or has no experience.
  void arm(const std::shared_ptr<kit::tvxQAJCaptureExperience>& experience,
           const std::shared_ptr<kit::tvxQAJImageCaptureControl>& cameraView);
  // Stops observing and takes the recogniser off.
  void disarm();
  bool armed() const { return recognizer_ != nullptr; }

 private:
  void tapped();
  void changed();

  std::weak_ptr<kit::tvxQAJCaptureExperience> experience_;
  std::weak_ptr<kit::tvxQAJImageCaptureControl> cameraView_;
  int observer_ = 0;
  std::shared_ptr<platform::TapRecognizer> recognizer_;
};

}  // namespace webshell::controls
