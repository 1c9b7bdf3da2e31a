#include "webshellplugin/bridge/extraction/quick_extractor.h"

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/extraction/quick_extraction_form.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/servers/error_code_dictionary.h"
#include "webshellplugin/bridge/services.h"

namespace webshell::bridge {

namespace {

constexpr Method<tvxPGQuickExtractor> kMethods[] = {
    {"setQuickExtractionSettings", &tvxPGQuickExtractor::setQuickExtractionSettings},
    {"quickExtract", &tvxPGQuickExtractor::quickExtract},
    {"addQuickExtractionListener", &tvxPGQuickExtractor::addQuickExtractionListener},
    {"removeQuickExtractionListener", &tvxPGQuickExtractor::removeQuickExtractionListener},
    {"destroyQuickExtractor", &tvxPGQuickExtractor::destroyQuickExtractor},
};

}  // namespace

bool tvxPGQuickExtractor::perform(std::string_view method, const host::Command& command) {
  const std::optional<std::shared_ptr<kit::TVXQuickExtractor>> held = tvxQuickExtractor_.get();
  if (!held || !*held) tvxQuickExtractor_.set(services_.environment().newQuickExtractor(nullptr));
  return performFrom<tvxPGQuickExtractor>(*this, kMethods, method, command);
}

void tvxPGQuickExtractor::setQuickExtractionSettings(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  const host::Dictionary* given =
      argument ? dictionaryEntry(*argument, "quickExtractionSettings") : nullptr;
  if (!given) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  std::shared_ptr<kit::TVXQuickExtractionSettings> settings =
      services_.environment().newQuickExtractionSettings();
  if (!readQuickExtractionSettings(*given, *settings))
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  tvxQuickExtractor_.set(services_.environment().newQuickExtractor(std::move(settings)));
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGQuickExtractor::quickExtract(const host::Command& command) {
  const std::string* imageID = firstString(*command);
  if (!imageID) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  std::shared_ptr<kit::tvxQAFImage> image = services_.imageArray().getImageObjectWithID(*imageID);
  if (!image) return sendFailureText(delegate_, kImageIdNotValid, command->callbackId);
  // The extractor held when the block runs; none after a destroy, and then nothing happens.
  tvxHelperMethods::runInBackground(
      services_,
      [self = shared_from_this(), image](Presence::Visit& visit) {
        const auto extractor = self->tvxQuickExtractor_.get();
        if (!extractor || !*extractor) return;
        auto answer = visiting(
            self->services_.presence(),
            [self](std::optional<std::vector<kit::TVXDataField>> fields,
                   std::shared_ptr<kit::tvxQAFImage> face, std::optional<kit::ErrorObject> error) {
              self->answerResult(std::move(fields), std::move(face), std::move(error));
            });
        // The services may go while the kit works; its result then answers nothing.
        visit.outside([&] { (*extractor)->processImage(image, std::move(answer)); });
      },
      failureAnswer(services_.logging(), delegate_, "qagQEQuickExtract", kParametersIncorrect,
                    command->callbackId));
}

void tvxPGQuickExtractor::answerResult(std::optional<std::vector<kit::TVXDataField>> fields,
                                       std::shared_ptr<kit::tvxQAFImage> face,
                                       std::optional<kit::ErrorObject> error) {
  const std::optional<std::string> listener = extractionCallBackId_.get();
  // A kit error is a success message without "eventType", as pages read it.
  if (error) {
    return delegate_.success(host::Dictionary{{"extractionError", getErrorDictionary(*error)}},
                             listener);
  }
  host::Value faceImage("");
  if (face) {
    const std::string faceID = face->getImageID();
    services_.imageArray().addImageToDictionary(std::move(face));
    faceImage = services_.imageArray().getImagePropertiesWithID(faceID);
  }
  host::Dictionary results{
      {"fields", fields ? getJSONDictionaryFromDataFields(*fields) : host::Array{}},
      {"faceImage", std::move(faceImage)}};
  delegate_.success(eventRaised({{"extractionResults", std::move(results)}}), listener);
}

void tvxPGQuickExtractor::addQuickExtractionListener(const host::Command& command) {
  if (!command->callbackId) return extractionCallBackId_.clear();
  extractionCallBackId_.set(*command->callbackId);
  delegate_.success(eventRegistered(), command->callbackId);
}

void tvxPGQuickExtractor::removeQuickExtractionListener(const host::Command& command) {
  extractionCallBackId_.clear();
  delegate_.success(eventUnregistered(), command->callbackId);
}

void tvxPGQuickExtractor::destroyQuickExtractor(const host::Command& command) {
  extractionCallBackId_.clear();
  tvxQuickExtractor_.clear();
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

}  // namespace webshell::bridge
