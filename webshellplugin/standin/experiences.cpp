#include "webshellplugin/standin/experiences.h"

#include "webshellplugin/standin/camera.h"
#include "webshellplugin/standin/environment.h"

namespace webshell::standin {

namespace {
constexpr double kDefaultGlareThreshold = 0.5;
using M = kit::ExperienceMessage;
}  // namespace

template <typename Interface>
Experience<Interface>::Experience(std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
                                  std::vector<kit::ExperienceMessage> messages)
    : control_(std::move(control)) {
  for (kit::ExperienceMessage name : messages) messages_[name];
}

template <typename Interface>
void Experience<Interface>::setTutorialEnabled(bool enabled) {
  tutorialEnabled_ = enabled;
  // A copy: an observer may remove itself.
  const auto observers = observers_;
  for (const auto& [id, changed] : observers) changed();
}

template <typename Interface>
int Experience<Interface>::addTutorialObserver(std::function<void()> changed) {
  observers_[nextObserver_] = std::move(changed);
  return nextObserver_++;
}

template <typename Interface>
kit::tvxQAJMessage* Experience<Interface>::message(kit::ExperienceMessage name) {
  auto found = messages_.find(name);
  return found == messages_.end() ? nullptr : &found->second;
}

template <typename Interface>
void Experience<Interface>::takePicture() {
  if (auto* camera = dynamic_cast<Camera*>(control_.get())) {
    camera->setReportsCaptureEvents(true);
    camera->forceTakePicture();
  }
}

template <typename Interface>
void Experience<Interface>::takePictureContinually() {
  continual_ = true;
  if (auto* camera = dynamic_cast<Camera*>(control_.get())) {
    camera->setReportsCaptureEvents(true);
    for (std::size_t frames = camera->frameCount(); frames > 0; --frames)
      camera->forceTakePicture();
  }
}

// Whole, so that the installed stand-in holds every member that the header declares.
template class Experience<kit::tvxQAJDocumentCaptureExperience>;
template class Experience<kit::tvxQAJCheckCaptureExperience>;
template class Experience<kit::TVXPassportCaptureExperience>;
template class Experience<kit::TVXFixedAspectRatioCaptureExperience>;
template class Experience<kit::TVXSelfieCaptureExperience>;

DocumentExperience::DocumentExperience(
    std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<kit::tvxQAJDocumentCaptureExperienceCriteriaHolder> criteria)
    : Experience(std::move(control),
                 {M::UserInstruction, M::HoldSteady, M::Center, M::Captured, M::ZoomIn, M::ZoomOut,
                  M::HoldParallel, M::TutorialDismiss, M::Rotate, M::TiltForward, M::TiltUp}),
      criteria_(std::move(criteria)) {}

CheckExperience::CheckExperience(
    std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<kit::tvxQAJCheckCaptureExperienceCriteriaHolder> criteria)
    : Experience(std::move(control),
                 {M::UserInstruction, M::HoldSteady, M::Center, M::Captured, M::ZoomIn, M::ZoomOut,
                  M::HoldParallel, M::TutorialDismiss, M::Rotate}),
      criteria_(std::move(criteria)) {}

std::shared_ptr<kit::tvxQAJCheckCaptureExperienceCriteriaHolder>
Environment::newCheckCaptureCriteria() {
  return std::make_shared<kit::tvxQAJCheckCaptureExperienceCriteriaHolder>();
}

std::shared_ptr<kit::tvxQAJCheckCaptureExperience> Environment::newCheckCaptureExperience(
    std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<kit::tvxQAJCheckCaptureExperienceCriteriaHolder> criteria) {
  auto experience = std::make_shared<CheckExperience>(std::move(control), std::move(criteria));
  std::lock_guard lock(cameraMutex_);
  latestCheck_ = experience;
  return experience;
}

std::shared_ptr<CheckExperience> Environment::latestCheck() const {
  std::lock_guard lock(cameraMutex_);
  return latestCheck_.lock();
}

PassportExperience::PassportExperience(
    std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<kit::TVXPassportCaptureExperienceCriteriaHolder> criteria)
    : Experience(std::move(control),
                 {M::UserInstruction, M::HoldSteady, M::TutorialDismiss, M::Center, M::Captured,
                  M::ZoomIn, M::ZoomOut, M::HoldParallel, M::Rotate}),
      criteria_(std::move(criteria)) {}

FixedAspectRatioExperience::FixedAspectRatioExperience(
    std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<kit::TVXFixedAspectRatioCaptureExperienceCriteriaHolder> criteria)
    : Experience(std::move(control),
                 {M::UserInstruction, M::HoldSteady, M::Captured, M::HoldParallel,
                  M::TutorialDismiss, M::TiltForward, M::TiltUp}),
      criteria_(std::move(criteria)) {}

std::shared_ptr<kit::TVXFixedAspectRatioCaptureExperienceCriteriaHolder>
Environment::newFixedAspectRatioCaptureCriteria() {
  auto criteria = std::make_shared<kit::TVXFixedAspectRatioCaptureExperienceCriteriaHolder>();
  criteria->defaultGlareThreshold = kDefaultGlareThreshold;
  return criteria;
}

std::shared_ptr<kit::TVXFixedAspectRatioCaptureExperience>
Environment::newFixedAspectRatioCaptureExperience(
    std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<kit::TVXFixedAspectRatioCaptureExperienceCriteriaHolder> criteria) {
  auto experience =
      std::make_shared<FixedAspectRatioExperience>(std::move(control), std::move(criteria));
  std::lock_guard lock(cameraMutex_);
  latestFixedAspectRatio_ = experience;
  return experience;
}

std::shared_ptr<FixedAspectRatioExperience> Environment::latestFixedAspectRatio() const {
  std::lock_guard lock(cameraMutex_);
  return latestFixedAspectRatio_.lock();
}

SelfieExperience::SelfieExperience(
    std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<kit::TVXSelfieCaptureExperienceCriteriaHolder> criteria)
    : Experience(std::move(control), {M::UserInstruction, M::Captured, M::EyesBlinkInstruction}),
      criteria_(std::move(criteria)) {}

std::shared_ptr<kit::TVXSelfieCaptureExperienceCriteriaHolder>
Environment::newSelfieCaptureCriteria() {
  return std::make_shared<kit::TVXSelfieCaptureExperienceCriteriaHolder>();
}

std::shared_ptr<kit::TVXSelfieCaptureExperience> Environment::newSelfieCaptureExperience(
    std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<kit::TVXSelfieCaptureExperienceCriteriaHolder> criteria) {
  auto experience = std::make_shared<SelfieExperience>(std::move(control), std::move(criteria));
  std::lock_guard lock(cameraMutex_);
  latestSelfie_ = experience;
  return experience;
}

std::shared_ptr<SelfieExperience> Environment::latestSelfie() const {
  std::lock_guard lock(cameraMutex_);
  return latestSelfie_.lock();
}

std::shared_ptr<kit::TVXPassportCaptureExperienceCriteriaHolder>
Environment::newPassportCaptureCriteria() {
  return std::make_shared<kit::TVXPassportCaptureExperienceCriteriaHolder>();
}

std::shared_ptr<kit::TVXPassportCaptureExperience> Environment::newPassportCaptureExperience(
    std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<kit::TVXPassportCaptureExperienceCriteriaHolder> criteria) {
  auto experience = std::make_shared<PassportExperience>(std::move(control), std::move(criteria));
  std::lock_guard lock(cameraMutex_);
  latestPassport_ = experience;
  return experience;
}

std::shared_ptr<PassportExperience> Environment::latestPassport() const {
  std::lock_guard lock(cameraMutex_);
  return latestPassport_.lock();
}

std::shared_ptr<kit::tvxQAJDocumentCaptureExperienceCriteriaHolder>
Environment::newDocumentCaptureCriteria() {
  auto criteria = std::make_shared<kit::tvxQAJDocumentCaptureExperienceCriteriaHolder>();
  criteria->defaultGlareThreshold = kDefaultGlareThreshold;
  return criteria;
}

std::shared_ptr<kit::tvxQAJDocumentCaptureExperience> Environment::newDocumentCaptureExperience(
    std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
    std::shared_ptr<kit::tvxQAJDocumentCaptureExperienceCriteriaHolder> criteria) {
  auto experience = std::make_shared<DocumentExperience>(std::move(control), std::move(criteria));
  std::lock_guard lock(cameraMutex_);
  latestDocument_ = experience;
  return experience;
}

std::shared_ptr<DocumentExperience> Environment::latestDocument() const {
  std::lock_guard lock(cameraMutex_);
  return latestDocument_.lock();
}

}  // namespace webshell::standin
