// The store's registry and its paths.
#include "webshellplugin/bridge/image_store/image_array.h"

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/coercions.h"
#include "webshellplugin/platform/files.h"

namespace webshell::bridge {

namespace {

constexpr Method<tvxImageArray> kMethods[] = {
    {"getTotalImages", &tvxImageArray::getTotalImages},
    {"getImageIDArray", &tvxImageArray::getImageIDArray},
    {"getImagePropertiesWithImageID", &tvxImageArray::getImagePropertiesWithImageID},
    {"setImagePropertiesWithID", &tvxImageArray::setImagePropertiesWithID},
    {"getImageFromBase64String", &tvxImageArray::getImageFromBase64String},
    {"image_getBase64ImageData", &tvxImageArray::image_getBase64ImageData},
    {"getImageFromFile", &tvxImageArray::getImageFromFile},
    {"getImageAsBlob", &tvxImageArray::getImageAsBlob},
    {"imageWriteToFile", &tvxImageArray::imageWriteToFile},
    {"imageReadFromFile", &tvxImageArray::imageReadFromFile},
    {"clearImageBitMap", &tvxImageArray::clearImageBitMap},
    {"deleteImageFromDisk", &tvxImageArray::deleteImageFromDisk},
    {"getImageSize", &tvxImageArray::getImageSize},
    {"cleanImageDictionary", &tvxImageArray::cleanImageDictionary},
    {"removeAllImages", &tvxImageArray::removeAllImages},
};

std::string mapDescription(const KeyedStore<kit::tvxQAFImage>& images) {
  std::string text = "{";
  for (const auto& [id, image] : images.snapshot()) text += "\n    " + id + " = <tvxQAFImage>;";
  return text + "\n}";
}

}  // namespace

bool tvxImageArray::perform(std::string_view method, const host::Command& command) {
  return performFrom<tvxImageArray>(*this, kMethods, method, command);
}

void tvxImageArray::addImageToDictionary(std::shared_ptr<kit::tvxQAFImage> image) {
  if (!image) return;
  const std::string imageID = image->getImageID();
  images_.put(imageID, std::move(image));
  services_.logging().logLazily(
      [&] { return "Image array dictionary is " + mapDescription(images_); });
}

std::shared_ptr<kit::tvxQAFImage> tvxImageArray::getImageObjectWithID(
    std::string_view imageID) const {
  return images_.get(imageID);
}

std::string tvxImageArray::getDocumentDirectoryPath() const {
  return services_.platform().paths().documents();
}

std::optional<std::string> tvxImageArray::relativeImagePathFromAbsolute(
    const std::optional<std::string>& absolutePath) const {
  if (!absolutePath) return std::nullopt;
  const std::string documents = getDocumentDirectoryPath();
  const bool under = absolutePath->size() > documents.size() &&
                     absolutePath->compare(0, documents.size(), documents) == 0 &&
                     (*absolutePath)[documents.size()] == '/';
  return under ? absolutePath->substr(documents.size() + 1) : *absolutePath;
}

std::optional<std::string> tvxImageArray::absoluteImagePathFromRelative(
    const std::string& relativePath) const {
  return platform::pathBelow(getDocumentDirectoryPath(), relativePath);
}

void tvxImageArray::sendImageId(const host::Command& command,
                                std::shared_ptr<kit::tvxQAFImage> image) {
  const std::string imageID = image->getImageID();
  addImageToDictionary(std::move(image));
  delegate_.success(getImagePropertiesWithID(imageID), command->callbackId);
}

void tvxImageArray::freeAndRemove(const std::string& imageID) {
  if (const std::shared_ptr<kit::tvxQAFImage> image = images_.get(imageID)) {
    const int representation = image->imageRepresentation();
    const bool hasFile =
        representation == kit::IMAGE_REP_FILE || representation == kit::IMAGE_REP_BOTH;
    if (hasFile && image->fileRepresentation() == kit::FILE_BUFFERED) image->clearFileBuffer();
    (void)image->clearImageBitmap();
    if (image->getFilePath()) (void)image->deleteFile();
  }
  images_.remove(imageID);
}

void tvxImageArray::inBackground(const host::Command& command, std::string_view action,
                                 std::string_view failure, std::function<void()> work) {
  tvxHelperMethods::runInBackground(
      services_, std::move(work),
      failureAnswer(services_.logging(), delegate_, action, failure, command->callbackId));
}

std::shared_ptr<kit::tvxQAFImage> tvxImageArray::namedImage(const host::Command& command) const {
  const host::Value* argument = firstArgument(*command);
  const std::string* imageID = argument ? argument->asString() : nullptr;
  if (!imageID) {
    sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
    return nullptr;
  }
  std::shared_ptr<kit::tvxQAFImage> image = getImageObjectWithID(*imageID);
  if (!image) sendFailureText(delegate_, kImageIdNotValid, command->callbackId);
  return image;
}

}  // namespace webshell::bridge
