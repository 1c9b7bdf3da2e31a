// The stand-in kit's guided capture experiences. Property holders with documented defaults:
// tutorial, vibration and diagnostics off, white guidance frame of thickness 0, half-black outer
// viewfinder, messages with empty text, white on clear, shown, orientation 0, no size, position or
// font; document, check, passport and fixed-aspect-ratio criteria and the selfie detection
// settings all off and 0 (the check side the front), the document and fixed-aspect-ratio ones
// with a default glare threshold of 0.5.
// Working: a picture request takes the camera view's next frame and reports it as a captured event;
// a continual request takes every frame supplied until the stop; the tutorial flag tells its
// observers.
#pragma once

#include <map>
#include <vector>

#include "webshellplugin/kit/capture_experience.h"

namespace webshell::standin {

class Camera;

template <typename Interface>
class Experience : public Interface {
 public:
  Experience(std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
             std::vector<kit::ExperienceMessage> messages);

  bool tutorialEnabled() const override { return tutorialEnabled_; }
  void setTutorialEnabled(bool enabled) override;
  int addTutorialObserver(std::function<void()> changed) override;
  void removeTutorialObserver(int observer) override { observers_.erase(observer); }
  void setTutorialSampleImage(std::optional<platform::PlatformImage> image) override {
    sample_ = std::move(image);
  }
  kit::tvxQAJMessage* message(kit::ExperienceMessage name) override;
  void takePicture() override;
  void takePictureContinually() override;
  void stopCapture() override { continual_ = false; }

  // Test side.
  const std::optional<platform::PlatformImage>& tutorialSampleImage() const { return sample_; }
  std::size_t tutorialObserverCount() const { return observers_.size(); }
  bool capturesContinually() const { return continual_; }
  const std::shared_ptr<kit::tvxQAJImageCaptureControl>& control() const { return control_; }

 private:
  std::shared_ptr<kit::tvxQAJImageCaptureControl> control_;
  bool tutorialEnabled_ = false;
  std::map<int, std::function<void()>> observers_;
  int nextObserver_ = 1;
  std::optional<platform::PlatformImage> sample_;
  std::map<kit::ExperienceMessage, kit::tvxQAJMessage> messages_;
  bool continual_ = false;
};

class DocumentExperience : public Experience<kit::tvxQAJDocumentCaptureExperience> {
 public:
  DocumentExperience(std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
                     std::shared_ptr<kit::tvxQAJDocumentCaptureExperienceCriteriaHolder> criteria);
  void setDocumentCriteria(
      std::shared_ptr<kit::tvxQAJDocumentCaptureExperienceCriteriaHolder> criteria) override {
    criteria_ = std::move(criteria);
    ++criteriaHandovers_;
  }
  int criteriaHandovers() const { return criteriaHandovers_; }
  const std::shared_ptr<kit::tvxQAJDocumentCaptureExperienceCriteriaHolder>& criteria() const {
    return criteria_;
  }

 private:
  std::shared_ptr<kit::tvxQAJDocumentCaptureExperienceCriteriaHolder> criteria_;
  int criteriaHandovers_ = 0;
};

class CheckExperience : public Experience<kit::tvxQAJCheckCaptureExperience> {
 public:
  CheckExperience(std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
                  std::shared_ptr<kit::tvxQAJCheckCaptureExperienceCriteriaHolder> criteria);
  void setCheckCriteria(
      std::shared_ptr<kit::tvxQAJCheckCaptureExperienceCriteriaHolder> criteria) override {
    criteria_ = std::move(criteria);
    ++criteriaHandovers_;
  }
  int criteriaHandovers() const { return criteriaHandovers_; }

 private:
  std::shared_ptr<kit::tvxQAJCheckCaptureExperienceCriteriaHolder> criteria_;
  int criteriaHandovers_ = 0;
};

class PassportExperience : public Experience<kit::TVXPassportCaptureExperience> {
 public:
  PassportExperience(std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
                     std::shared_ptr<kit::TVXPassportCaptureExperienceCriteriaHolder> criteria);
  void setPassportCriteria(
      std::shared_ptr<kit::TVXPassportCaptureExperienceCriteriaHolder> criteria) override {
    criteria_ = std::move(criteria);
  }

 private:
  std::shared_ptr<kit::TVXPassportCaptureExperienceCriteriaHolder> criteria_;
};

class FixedAspectRatioExperience : public Experience<kit::TVXFixedAspectRatioCaptureExperience> {
 public:
  FixedAspectRatioExperience(
      std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
      std::shared_ptr<kit::TVXFixedAspectRatioCaptureExperienceCriteriaHolder> criteria);
  void setFarCriteria(
      std::shared_ptr<kit::TVXFixedAspectRatioCaptureExperienceCriteriaHolder> criteria) override {
    criteria_ = std::move(criteria);
    ++criteriaHandovers_;
  }
  int criteriaHandovers() const { return criteriaHandovers_; }

 private:
  std::shared_ptr<kit::TVXFixedAspectRatioCaptureExperienceCriteriaHolder> criteria_;
  int criteriaHandovers_ = 0;
};

class SelfieExperience : public Experience<kit::TVXSelfieCaptureExperience> {
 public:
  SelfieExperience(std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
                   std::shared_ptr<kit::TVXSelfieCaptureExperienceCriteriaHolder> criteria);
  void setCriteriaHolder(
      std::shared_ptr<kit::TVXSelfieCaptureExperienceCriteriaHolder> criteria) override {
    criteria_ = std::move(criteria);
  }

 private:
  std::shared_ptr<kit::TVXSelfieCaptureExperienceCriteriaHolder> criteria_;
};

}  // namespace webshell::standin
