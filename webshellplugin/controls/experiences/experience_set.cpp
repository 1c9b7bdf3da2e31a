#include "webshellplugin/controls/experiences/experience_set.h"

#include "webshellplugin/controls/experiences/experience_flow.h"

namespace webshell::controls {

namespace {

enum class Kind { Check, Document, Passport, FixedAspectRatio, Selfie };

struct FlowAction {
  std::string_view method;
  Kind kind;
  FlowStep step;
};

constexpr FlowAction kFlowActions[] = {
    {"createCheckCaptureExperience", Kind::Check, FlowStep::Bind},
    {"createCheckCaptureExperienceWithOptions", Kind::Check, FlowStep::BindWithOptions},
    {"takePictureOnCheckCaptureExperience", Kind::Check, FlowStep::TakePicture},
    {"takePictureContinuallyOnCheckCaptureExperience", Kind::Check,
     FlowStep::TakePictureContinually},
    {"stopCaptureOnCheckCapture", Kind::Check, FlowStep::Stop},
    {"setOptionsOnCheckCaptureExperience", Kind::Check, FlowStep::SetOptions},
    {"getOptionsOfCheckCaptureExperience", Kind::Check, FlowStep::GetOptions},
    {"createDocumentExperience", Kind::Document, FlowStep::Bind},
    {"createDocumentExperienceWithOptions", Kind::Document, FlowStep::BindWithOptions},
    {"takePictureOnDocumentExperience", Kind::Document, FlowStep::TakePicture},
    {"takePictureContinuallyOnDocumentExperience", Kind::Document,
     FlowStep::TakePictureContinually},
    {"stopDocumentCapture", Kind::Document, FlowStep::Stop},
    {"setDocumentCaptureExperienceOptions", Kind::Document, FlowStep::SetOptions},
    {"getDocumentCaptureExperienceOptions", Kind::Document, FlowStep::GetOptions},
    {"getDocumentCaptureExperienceDefaultGlareThreshold", Kind::Document,
     FlowStep::DefaultGlareThreshold},
    {"createPassportExperience", Kind::Passport, FlowStep::Bind},
    {"createPassportExperienceWithOptions", Kind::Passport, FlowStep::BindWithOptions},
    {"takePictureOnPassportExperience", Kind::Passport, FlowStep::TakePicture},
    {"takePictureContinuallyOnPassportExperience", Kind::Passport,
     FlowStep::TakePictureContinually},
    {"stopPassportCapture", Kind::Passport, FlowStep::Stop},
    {"setPassportCaptureExperienceOptions", Kind::Passport, FlowStep::SetOptions},
    {"getPassportCaptureExperienceOptions", Kind::Passport, FlowStep::GetOptions},
    {"createFixedAspectRatioExperience", Kind::FixedAspectRatio, FlowStep::Bind},
    {"createFixedAspectRatioExperienceWithOptions", Kind::FixedAspectRatio,
     FlowStep::BindWithOptions},
    {"takePictureOnFixedAspectRatioExperience", Kind::FixedAspectRatio, FlowStep::TakePicture},
    {"takePictureContinuallyOnFixedAspectRatioExperience", Kind::FixedAspectRatio,
     FlowStep::TakePictureContinually},
    {"stopCaptureOnFixedAspectRatioExperience", Kind::FixedAspectRatio, FlowStep::Stop},
    {"setOptionsOnFixedAspectRatioExperience", Kind::FixedAspectRatio, FlowStep::SetOptions},
    {"getOptionsOfFixedAspectRatioExperience", Kind::FixedAspectRatio, FlowStep::GetOptions},
    {"getFixedAspectRatioDefaultGlareThreshold", Kind::FixedAspectRatio,
     FlowStep::DefaultGlareThreshold},
    {"createSelfieCaptureExperience", Kind::Selfie, FlowStep::Bind},
    {"createSelfieCaptureExperienceWithOptions", Kind::Selfie, FlowStep::BindWithOptions},
    {"takePictureOnSelfieCaptureExperience", Kind::Selfie, FlowStep::TakePicture},
    {"stopCaptureOnSelfieCapture", Kind::Selfie, FlowStep::Stop},
    {"setOptionsOnSelfieCaptureExperience", Kind::Selfie, FlowStep::SetOptions},
    {"getOptionsOfSelfieCaptureExperience", Kind::Selfie, FlowStep::GetOptions},
};

constexpr std::string_view kInvalidCaptureControlID = "Invalid Capture Control ID";

}  // namespace

ExperienceSet::ExperienceSet(CameraControl& camera)
    : camera_(camera),
      check_(std::make_unique<ExperienceFlow<CheckKind>>(*this)),
      document_(std::make_unique<ExperienceFlow<DocumentKind>>(*this)),
      passport_(std::make_unique<ExperienceFlow<PassportKind>>(*this)),
      fixedAspectRatio_(std::make_unique<ExperienceFlow<FixedAspectRatioKind>>(*this)),
      selfie_(std::make_unique<ExperienceFlow<SelfieKind>>(*this)) {}

ExperienceSet::~ExperienceSet() = default;

bool ExperienceSet::perform(std::string_view method, const host::Command& command) {
  if (method == "destroyExperience") {
    destroyExperience(command);
    return true;
  }
  for (const FlowAction& action : kFlowActions) {
    if (action.method != method) continue;
    if (action.kind == Kind::Check) check_->run(action.step, command);
    if (action.kind == Kind::Document) document_->run(action.step, command);
    if (action.kind == Kind::Passport) passport_->run(action.step, command);
    if (action.kind == Kind::FixedAspectRatio) fixedAspectRatio_->run(action.step, command);
    if (action.kind == Kind::Selfie) selfie_->run(action.step, command);
    return true;
  }
  return false;
}

std::shared_ptr<kit::tvxQAJCaptureExperience> ExperienceSet::tutorialShowing() const {
  const std::shared_ptr<kit::tvxQAJCaptureExperience> inOrder[] = {
      check_->experience(), document_->experience(), passport_->experience(),
      fixedAspectRatio_->experience()};
  for (const auto& experience : inOrder) {
    if (experience && experience->tutorialEnabled()) return experience;
  }
  return nullptr;
}

std::shared_ptr<kit::tvxQAJCaptureExperience> ExperienceSet::experience(ExperienceKind kind) const {
  switch (kind) {
    case ExperienceKind::Document:
      return document_->experience();
    case ExperienceKind::Passport:
      return passport_->experience();
    case ExperienceKind::FixedAspectRatio:
      return fixedAspectRatio_->experience();
    case ExperienceKind::Check:
      return check_->experience();
  }
  return nullptr;
}

void ExperienceSet::armTutorialWatch() { watch_.arm(tutorialShowing(), camera_.cameraView()); }

void ExperienceSet::releaseForCameraRemoval() {
  watch_.disarm();
  passport_->release();
  check_->release();
  document_->release();
  fixedAspectRatio_->release();
}

void ExperienceSet::destroyExperience(const host::Command& command) {
  watch_.disarm();
  passport_->release();
  check_->release();
  document_->release();
  fixedAspectRatio_->release();
  selfie_->release();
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
