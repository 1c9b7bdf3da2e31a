// One experience's slot and the flow that every kind shares: bind with the drawn ID, options in
// and out, and the picture requests. `Kind` (experience_kinds.h) brings what differs.
#pragma once

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/controls/camera_control.h"
#include "webshellplugin/controls/experiences/experience_kinds.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::controls {

enum class FlowStep {
  Bind,
  BindWithOptions,
  TakePicture,
  TakePictureContinually,
  Stop,
  SetOptions,
  GetOptions,
  DefaultGlareThreshold,
};

template <typename Kind>
class ExperienceFlow {
 public:
  using Experience = typename Kind::Experience;
  using Criteria = typename Kind::Criteria;

  explicit ExperienceFlow(ExperienceSet& set) : set_(set) {}

  void run(FlowStep step, const host::Command& command);
  void release() {
    experience_.reset();
    criteria_.reset();
  }
  const std::shared_ptr<Experience>& experience() const { return experience_; }

 private:
  CameraControl& camera() const { return set_.camera(); }
  void log(std::string_view line) const { camera().services().logging().log(std::string(line)); }
  void failAtOnce(std::string_view text, const host::Command& command) const {
    bridge::sendFailureText(camera().delegate(), text, command->callbackId);
  }
  bool bound(const host::Command& command) const {
    if (experience_ && criteria_) return true;
    set_.failLater(Kind::kTexts.noExperience, command);
    return false;
  }
  void make() {
    kit::Environment& kit = camera().services().environment();
    if (!criteria_) criteria_ = Kind::makeCriteria(kit);
    if (!experience_) experience_ = Kind::make(kit, camera().cameraView(), criteria_);
  }
  // The "CaptureCriteria" of the options, when both are dictionaries.
  void criteriaOf(const host::Value* options) {
    const host::Dictionary* keys = options ? options->asDictionary() : nullptr;
    const host::Dictionary* criteria =
        keys ? bridge::dictionaryEntry(*keys, "CaptureCriteria") : nullptr;
    if (criteria) Kind::configureCriteria(*criteria_, *criteria, camera().services().logging());
  }
  void bind(const host::Command& command);
  void bindWithOptions(const host::Command& command);
  void setOptions(const host::Value* value, const host::Command& command);
  void getOptions(const host::Command& command);
  void finishOnMainQueue(std::string samplePath, const host::Command& command);

  ExperienceSet& set_;
  std::shared_ptr<Experience> experience_;
  std::shared_ptr<Criteria> criteria_;
};

template <typename Kind>
void ExperienceFlow<Kind>::run(FlowStep step, const host::Command& command) {
  switch (step) {
    case FlowStep::Bind:
      return bind(command);
    case FlowStep::BindWithOptions:
      return bindWithOptions(command);
    case FlowStep::SetOptions:
      log(Kind::kTexts.setLog);
      if (!bound(command)) return;
      if (command->arguments.empty()) return set_.failLater(bridge::kParametersIncorrect, command);
      if (Kind::kRules.criteriaFirst) criteriaOf(bridge::firstArgument(*command));
      return setOptions(bridge::firstArgument(*command), command);
    case FlowStep::GetOptions:
      return getOptions(command);
    case FlowStep::DefaultGlareThreshold:
      if (!bound(command)) return;
      camera().delegate().success(
          host::Value(platform::description(host::Value(Kind::defaultGlareThreshold(*criteria_)))),
          command->callbackId);
      return;
    case FlowStep::TakePicture:
    case FlowStep::TakePictureContinually:
    case FlowStep::Stop:
      if (!bound(command)) return;
      if (step == FlowStep::TakePicture) experience_->takePicture();
      if (step == FlowStep::TakePictureContinually) experience_->takePictureContinually();
      if (step == FlowStep::Stop) experience_->stopCapture();
      return set_.answerCodeZeroLater(command);
  }
}

template <typename Kind>
void ExperienceFlow<Kind>::bind(const host::Command& command) {
  log(Kind::kTexts.bindLog);
  const host::Value* id = bridge::firstArgument(*command);
  if (!id || !(id->isNumber() || id->isString()))
    return failAtOnce(bridge::kParametersIncorrect, command);
  if (!set_.bindable(*id, command)) return;
  make();
  set_.answerCodeZeroLater(command);
}

template <typename Kind>
void ExperienceFlow<Kind>::bindWithOptions(const host::Command& command) {
  log(Kind::kTexts.bindWithOptionsLog);
  const host::Dictionary* bind = bridge::firstDictionary(*command);
  if (!bind) return failAtOnce(bridge::kParametersIncorrect, command);
  const host::Value* id = bridge::presentEntry(*bind, "ImageCaptureControlID");
  if (!set_.bindable(id ? *id : host::Value(0), command)) return;
  const host::Value* options = bridge::presentEntry(*bind, "CaptureExperienceOptions");
  if (Kind::kRules.criteriaFirst) {
    if (!criteria_) criteria_ = Kind::makeCriteria(camera().services().environment());
    criteriaOf(options);
  }
  make();
  setOptions(options, command);
}

template <typename Kind>
void ExperienceFlow<Kind>::setOptions(const host::Value* value, const host::Command& command) {
  const host::Dictionary* options = value ? value->asDictionary() : nullptr;
  if (!options) {
    if (Kind::kRules.missingOptionsFailLater)
      return set_.failLater(bridge::kParametersIncorrect, command);
    return failAtOnce(bridge::kParametersIncorrect, command);
  }
  const host::Dictionary* look = bridge::dictionaryEntry(*options, "LookAndFeel");
  if (Kind::kRules.lookRequiredAfterCriteria) {
    criteriaOf(value);
    if (!look) return failAtOnce(bridge::kParametersIncorrect, command);
  }
  if (look) {
    const LookResult result = configureLookAndFeel(camera(), *experience_, *look, Kind::look(),
                                                   *command, [this] { set_.armTutorialWatch(); });
    const bool goesOn = result == LookResult::Applied || (result == LookResult::InvalidImagePath &&
                                                          Kind::kRules.goesOnAfterInvalidImagePath);
    if (!goesOn) return;
  }
  if (!Kind::kRules.criteriaFirst && !Kind::kRules.lookRequiredAfterCriteria) {
    criteriaOf(value);
    Kind::handOver(*experience_, criteria_);
  }
  for (const MessageKey& key : Kind::messages()) {
    const host::Dictionary* messageOptions = bridge::dictionaryEntry(*options, key.key);
    kit::tvxQAJMessage* message = experience_->message(key.message);
    if (messageOptions && message &&
        !configureMessage(camera(), *message, *messageOptions, *command))
      return;
  }
  if (Kind::kRules.criteriaFirst) Kind::handOver(*experience_, criteria_);
  if constexpr (Kind::kRules.lookRequiredAfterCriteria) {
    const std::string* path = bridge::stringEntry(*look, "tutorialSampleImagePath");
    return finishOnMainQueue(path ? *path : std::string(), command);
  }
  set_.answerCodeZeroLater(command);
}

// The criteria again, then the page's sample image while the tutorial is on, else the kind's
// own, then the answer. Works on the experience that the options were applied to.
template <typename Kind>
void ExperienceFlow<Kind>::finishOnMainQueue(std::string samplePath, const host::Command& command) {
  camera().services().platform().mainQueue().async([this, command, experience = experience_,
                                                    criteria = criteria_,
                                                    samplePath = std::move(samplePath)] {
    Kind::handOver(*experience, criteria);
    bridge::Services& services = camera().services();
    if (!samplePath.empty() && experience->tutorialEnabled()) {
      std::optional<platform::PlatformImage> image = getImageFromResourcePath(services, samplePath);
      if (!image) {
        bridge::sendFailureText(camera().delegate(), kInvalidImagePath, command->callbackId);
        return;
      }
      experience->setTutorialSampleImage(std::move(image));
    } else {
      experience->setTutorialSampleImage(Kind::sampleImage(services.platform(), criteria.get()));
    }
    bridge::sendCodeAnswer(camera().delegate(), services.environment().errors(), 0,
                           command->callbackId);
  });
}

template <typename Kind>
void ExperienceFlow<Kind>::getOptions(const host::Command& command) {
  if (!bound(command)) return;
  host::Dictionary look = getLookAndFeel(*experience_);
  if (Kind::kRules.shortLookAnswer) {
    look = {{"outerViewFinderColor", look["outerViewFinderColor"]},
            {"vibrationEnabled", look["vibrationEnabled"]},
            {"guidanceFrameColor", look["guidanceFrameColor"]}};
  }
  host::Dictionary answer{{"LookAndFeel", std::move(look)},
                          {"CaptureCriteria", Kind::criteriaAnswer(*criteria_)}};
  for (const MessageKey& key : Kind::messages()) {
    const kit::tvxQAJMessage* message = experience_->message(key.message);
    if (key.answered && message) answer[std::string(key.key)] = getMessageOptions(*message);
  }
  if (!Kind::kTexts.optionsLog.empty()) {
    camera().services().logging().logLazily(
        [&] { return std::string(Kind::kTexts.optionsLog) + platform::description(answer); });
  }
  camera().services().platform().mainQueue().async(
      [&camera = camera(), command, answer = std::move(answer)]() mutable {
        camera.delegate().success(std::move(answer), command->callbackId);
      });
}

}  // namespace webshell::controls
