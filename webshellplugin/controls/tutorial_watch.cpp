/*
 * Carries one watch through its life. Arming hooks up an observer and a tap recogniser; a tap
 * merely switches the tutorial off, and the experience's change notice then leads to the disarm,
 * so a tutorial ended elsewhere clears the watch by the same path.
 */
#include "webshellplugin/controls/tutorial_watch.h"

namespace webshell::controls {

void TutorialWatch::arm(const std::shared_ptr<kit::tvxQAJCaptureExperience>& experience,
                        const std::shared_ptr<kit::tvxQAJImageCaptureControl>& cameraView) {
  if (!experience || !cameraView) return;
  if (armed() && experience_.lock() == experience) return;
  // Old hooks must go before their handles are overwritten below.
  disarm();
  experience_ = experience;
  cameraView_ = cameraView;
  observer_ = experience->addTutorialObserver([this] { changed(); });
  recognizer_ = std::make_shared<platform::TapRecognizer>([this] { tapped(); });
  cameraView->addGestureRecognizer(recognizer_);
}

void TutorialWatch::disarm() {
  // Observer 0 stands for none registered.
  if (auto experience = experience_.lock(); experience && observer_ != 0)
    experience->removeTutorialObserver(observer_);
  if (auto cameraView = cameraView_.lock(); cameraView && recognizer_)
    cameraView->removeGestureRecognizer(*recognizer_);
  experience_.reset();
  cameraView_.reset();
  observer_ = 0;
  recognizer_.reset();
}

void TutorialWatch::tapped() {
  if (auto experience = experience_.lock()) experience->setTutorialEnabled(false);
}

void TutorialWatch::changed() {
  auto experience = experience_.lock();
  if (experience && !experience->tutorialEnabled()) disarm();
}

}  // namespace webshell::controls
