#include "webshellplugin/bridge/glare/glare_remover.h"

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::bridge {

namespace {

constexpr Method<tvxPGGlareRemover> kMethods[] = {
    {"removeGlare", &tvxPGGlareRemover::removeGlare},
    {"getGlareFraction", &tvxPGGlareRemover::getGlareFraction},
};

constexpr std::string_view kNotTwoImages = "Size should not be more or less than two images.";
constexpr std::size_t kImagesCombined = 2;

}  // namespace

tvxPGGlareRemover::tvxPGGlareRemover(Services& services)
    : services_(services), glareRemover_(services.environment().newGlareRemover()) {}

bool tvxPGGlareRemover::perform(std::string_view method, const host::Command& command) {
  return performFrom<tvxPGGlareRemover>(*this, kMethods, method, command);
}

void tvxPGGlareRemover::removeGlare(const host::Command& command) {
  if (command->arguments.empty())
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const host::Array* imageIDs = firstArray(*command);
  if (!imageIDs || imageIDs->size() != kImagesCombined)
    return sendFailureText(delegate_, kNotTwoImages, command->callbackId);
  tvxImageArray& store = services_.imageArray();
  std::vector<std::shared_ptr<kit::tvxQAFImage>> images;
  for (const host::Value& imageID : *imageIDs) {
    auto image = imageID.isString() ? store.getImageObjectWithID(*imageID.asString()) : nullptr;
    if (!image) return sendFailureText(delegate_, kImageIdNotValid, command->callbackId);
    images.push_back(std::move(image));
  }
  int code = 0;
  std::shared_ptr<kit::tvxQAFImage> combined = glareRemover_->removeGlare(images, code);
  kit::tvxError& errors = services_.environment().errors();
  if (code != 0 || !combined) {
    return delegate_.failure(tvxError2Dictionary::getDictionaryFromErrorCode(errors, code),
                             command->callbackId);
  }
  const std::string combinedID = combined->getImageID();
  store.addImageToDictionary(std::move(combined));
  delegate_.success(store.getImagePropertiesWithID(combinedID), command->callbackId);
}

void tvxPGGlareRemover::getGlareFraction(const host::Command& command) {
  if (command->arguments.empty())
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const std::string* imageID = firstString(*command);
  std::shared_ptr<kit::tvxQAFImage> image =
      imageID ? services_.imageArray().getImageObjectWithID(*imageID) : nullptr;
  if (!image) return sendFailureText(delegate_, kImageIdNotValid, command->callbackId);
  // A string, since numbers reach the page cut to integers.
  delegate_.success(platform::shortestText(glareRemover_->getGlareFraction(std::move(image))),
                    command->callbackId);
}

}  // namespace webshell::bridge
