#include "webshellplugin/controls/quick_extraction_agent.h"

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/extraction/quick_extraction_form.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/controls/experiences/experience_set.h"

namespace webshell::controls {

namespace {

struct ExperienceType {
  std::string_view name;
  ExperienceKind kind;
  std::string_view notAvailable;
};
constexpr ExperienceType kExperienceTypes[] = {
    {"CheckExperience", ExperienceKind::Check, "Check experience is not available"},
    {"PassportExperience", ExperienceKind::Passport, "Passport experience is not available"},
    {"FixedAspectRatioExperience", ExperienceKind::FixedAspectRatio,
     "Fixed Aspect Ratio experience is not available"},
    {"DocumentExperience", ExperienceKind::Document, "Document experience is not available"},
};

}  // namespace

bool QuickExtractionAgent::perform(std::string_view method, const host::Command& command) {
  const auto listener = [&](bridge::ListenerSlot<std::string>& slot, bool add) {
    if (add) {
      if (!command->callbackId) return slot.clear();
      slot.set(*command->callbackId);
      control_.delegate().success(bridge::eventRegistered(), command->callbackId);
    } else {
      slot.clear();
      if (command->callbackId)
        control_.delegate().success(bridge::eventUnregistered(), command->callbackId);
    }
  };
  if (method == "createQEAgentWithOptions") {
    createQEAgentWithOptions(command);
  } else if (method == "destroyQuickEXtractorAgent") {
    destroyQuickEXtractorAgent(command);
  } else if (method == "addQuickExtractionAgentFieldsListener") {
    listener(fieldsCallbackId_, true);
  } else if (method == "removeQuickExtractionAgentFieldsListener") {
    listener(fieldsCallbackId_, false);
  } else if (method == "addQuickExtractionAgentFaceListener") {
    listener(faceCallbackId_, true);
  } else if (method == "removeQuickExtractionAgentFaceListener") {
    listener(faceCallbackId_, false);
  } else {
    return false;
  }
  return true;
}

void QuickExtractionAgent::createQEAgentWithOptions(const host::Command& command) {
  control_.services().logging().log("Create Quick Extractor Agent Object");
  const auto fail = [&](std::string_view text) {
    bridge::sendFailureText(control_.delegate(), text, command->callbackId);
  };
  const host::Dictionary* options = bridge::firstDictionary(*command);
  const std::string* typeName =
      options ? bridge::stringEntry(*options, "captureExperinceType") : nullptr;
  const ExperienceType* type = nullptr;
  for (const ExperienceType& candidate : kExperienceTypes) {
    if (typeName && candidate.name == *typeName) type = &candidate;
  }
  if (!type) return fail(bridge::kParametersIncorrect);
  std::shared_ptr<kit::tvxQAJCaptureExperience> experience = experiences_.experience(type->kind);
  if (!experience) return fail(type->notAvailable);
  const host::Dictionary* settingsKeys =
      bridge::dictionaryEntry(*options, "quickExtractionSettings");
  if (!settingsKeys) return fail(bridge::kParametersIncorrect);
  kit::Environment& kit = control_.services().environment();
  std::shared_ptr<kit::TVXQuickExtractionSettings> settings = kit.newQuickExtractionSettings();
  if (!bridge::readQuickExtractionSettings(*settingsKeys, *settings))
    return fail(bridge::kParametersIncorrect);
  // An agent already bound stays as it is.
  if (!agent_) {
    agent_ = kit.newQuickExtractorAgent(std::move(experience), std::move(settings));
    agent_->setDelegate(weak_from_this());
  }
  bridge::sendCodeAnswer(control_.delegate(), kit.errors(), 0, command->callbackId);
}

void QuickExtractionAgent::destroyQuickEXtractorAgent(const host::Command& command) {
  fieldsCallbackId_.clear();
  faceCallbackId_.clear();
  if (agent_) {
    agent_->setDelegate({});
    agent_.reset();
  }
  bridge::sendCodeAnswer(control_.delegate(), control_.services().environment().errors(), 0,
                         command->callbackId);
}

host::Dictionary QuickExtractionAgent::stored(std::shared_ptr<kit::tvxQAFImage> image) const {
  bridge::tvxImageArray& store = control_.services().imageArray();
  const std::string imageID = image->getImageID();
  store.addImageToDictionary(std::move(image));
  return store.getImagePropertiesWithID(imageID);
}

void QuickExtractionAgent::fieldsExtracted(const std::vector<kit::TVXDataField>& fields,
                                           std::shared_ptr<kit::tvxQAFImage> previewFrame) {
  const std::optional<std::string> callbackId = fieldsCallbackId_.get();
  if (!callbackId || fields.empty()) return;
  host::Dictionary results{{"fields", bridge::getJSONDictionaryFromDataFields(fields)}};
  if (previewFrame) results["previewImage"] = stored(std::move(previewFrame));
  control_.delegate().success(bridge::eventRaised({{"extractionResults", std::move(results)}}),
                              callbackId);
}

void QuickExtractionAgent::faceExtracted(std::shared_ptr<kit::tvxQAFImage> face,
                                         std::shared_ptr<kit::tvxQAFImage> previewFrame) {
  const std::optional<std::string> callbackId = faceCallbackId_.get();
  if (!callbackId) return;
  host::Dictionary results;
  if (previewFrame) results["previewImage"] = stored(std::move(previewFrame));
  if (face) results["faceImage"] = stored(std::move(face));
  control_.delegate().success(bridge::eventRaised({{"extractionResults", std::move(results)}}),
                              callbackId);
}

}  // namespace webshell::controls
