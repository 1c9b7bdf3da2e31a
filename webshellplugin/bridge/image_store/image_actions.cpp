// The store's actions that list, describe, change and remove images.
#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::bridge {

// The count, the IDs and an image's properties are answered on the action's thread, once the
// actions sent before them on what they read have been answered.
void tvxImageArray::getTotalImages(const host::Command& command) {
  const std::shared_ptr<ImageTurn> turn = awaitTurn({});
  delegate_.success(
      platform::saturatingInt32(static_cast<std::int64_t>(getSizeOfImageDictionary())),
      command->callbackId);
}

void tvxImageArray::getImageIDArray(const host::Command& command) {
  const std::shared_ptr<ImageTurn> turn = awaitTurn({});
  host::Array ids;
  for (std::string& id : images_.ids()) ids.emplace_back(std::move(id));
  delegate_.success(std::move(ids), command->callbackId);
}

void tvxImageArray::getImagePropertiesWithImageID(const host::Command& command) {
  const std::shared_ptr<ImageTurn> turn = awaitTurn(namedImageIDs(command));
  if (namedImage(command)) {
    delegate_.success(getImagePropertiesWithID(*firstString(*command)), command->callbackId);
  }
}

// The change takes its place in the image's order and is made on the action's thread once the
// actions sent before it have been answered, none of which waits for a file; a path it gives
// stands from its answer on, also against a write sent before it that lands later.
void tvxImageArray::setImagePropertiesWithID(const host::Command& command) {
  const host::Dictionary* properties = firstDictionary(*command);
  if (!properties) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const std::string* imageID = stringEntry(*properties, "imageID");
  if (!imageID || !getImageObjectWithID(*imageID))
    return sendFailureText(delegate_, kImageIdNotValid, command->callbackId);
  const std::shared_ptr<ImageTurn> turn = awaitTurn({*imageID});
  setProperties(command);
}

void tvxImageArray::setProperties(const host::Command& command) {
  const host::Dictionary& properties = *firstDictionary(*command);
  const std::shared_ptr<kit::tvxQAFImage> image =
      getImageObjectWithID(*stringEntry(properties, "imageID"));
  if (!image) return sendFailureText(delegate_, kImageIdNotValid, command->callbackId);

  if (const std::string* mimeType = stringEntry(properties, "mimeType")) {
    image->setImageMimeType(tvxHelperMethods::mimeTypefromString(*mimeType));
  }
  if (const host::Value* tag = presentEntry(properties, "tag")) {
    image->setImageTag(platform::description(*tag));
  }
  if (const host::Value* dateTime = presentEntry(properties, "createDateTime")) {
    image->setImageCreateDateTime(*dateTime);
  }
  if (const host::Value* dpi = presentEntry(properties, "dpi")) {
    image->setImageDPI(platform::intValue(*dpi));
  }
  if (const host::Value* quality = presentEntry(properties, "jpegQuality")) {
    image->setJpegQuality(platform::intValue(*quality));
  }
  const std::string* filePath = stringEntry(properties, "filePath");
  if (filePath && !filePath->empty()) {
    const std::optional<std::string> absolute = absoluteImagePathFromRelative(*filePath);
    if (!absolute) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
    const int code = image->specifyFilePath(*absolute);
    fileChanged(*stringEntry(properties, "imageID"));
    if (code != 0)
      return sendCodeAnswer(delegate_, services_.environment().errors(), code, command->callbackId);
  }
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

// A removal takes its place in the order of each image it names, behind their writes and deletes
// sent before it.
void tvxImageArray::cleanImageDictionary(const host::Command& command) {
  std::vector<std::string> listed;
  if (const host::Array* imageIDs = firstArray(*command)) {
    for (const host::Value& imageID : *imageIDs) listed.push_back(platform::description(imageID));
  }
  inImageOrder(
      std::move(listed), command, "qafRemoveImages", kParametersIncorrect, [this, command] {
        const host::Array* imageIDs = firstArray(*command);
        if (!imageIDs) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
        if (imageIDs->empty())
          return sendFailureText(delegate_, kNoObjectFound, command->callbackId);
        for (const host::Value& imageID : *imageIDs) {
          freeAndRemove(platform::description(imageID));
        }
        sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
      });
}

// The images stored as the removal arrives are the ones it removes, each in its order; an image
// stored after it was sent, a run's output say, stays. Every action of the store sent after it is
// answered after it. Whether the store is empty is asked in its turn, as removals sent before it
// may have emptied it.
void tvxImageArray::removeAllImages(const host::Command& command) {
  std::vector<std::string> stored = images_.ids();
  inImageOrder(
      stored, command, "qafRemoveAllImages", kNoObjectFound,
      [this, command, stored] {
        if (getSizeOfImageDictionary() == 0)
          return sendFailureText(delegate_, kNoObjectFound, command->callbackId);
        for (const std::string& imageID : stored) freeAndRemove(imageID);
        sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
      },
      Entry::OfAll);
}

}  // namespace webshell::bridge
