// The store's actions that list, describe, change and remove images.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::bridge {

// The count, the IDs and an image's properties are answered at once, on the action's thread, as
// the actions sent before them leave the store: a removal sent ahead has taken its images, and a
// change its values, also while the kit has not yet been told.
void tvxImageArray::getTotalImages(const host::Command& command) {
  delegate_.success(
      platform::saturatingInt32(static_cast<std::int64_t>(getSizeOfImageDictionary())),
      command->callbackId);
}

void tvxImageArray::getImageIDArray(const host::Command& command) {
  host::Array ids;
  {
    std::lock_guard lock(storeMutex_);
    for (const auto& [id, view] : view_) ids.emplace_back(id);
  }
  delegate_.success(std::move(ids), command->callbackId);
}

void tvxImageArray::getImagePropertiesWithImageID(const host::Command& command) {
  const std::string* imageID = firstString(*command);
  if (!imageID) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  std::optional<host::Dictionary> properties = pageProperties(*imageID);
  if (!properties) return sendFailureText(delegate_, kImageIdNotValid, command->callbackId);
  delegate_.success(std::move(*properties), command->callbackId);
}

// What a property change gives the kit's image, in the image's turn.
struct tvxImageArray::PropertyChange {
  std::shared_ptr<kit::tvxQAFImage> image;
  std::uint64_t number = 0;
  std::optional<int> mimeType, dpi, jpegQuality;
  std::optional<std::string> tag, file;
  std::optional<host::Value> createDateTime;
};

// The change is answered at once and stands for the page from then on, also against a write sent
// before it that lands later; the kit's image takes it in the image's order. A path that the kit
// refuses is told to the log, and the image keeps the file it had.
void tvxImageArray::setImagePropertiesWithID(const host::Command& command) {
  const host::Dictionary* properties = firstDictionary(*command);
  if (!properties) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const std::string* imageID = stringEntry(*properties, "imageID");
  auto change = std::make_shared<PropertyChange>();
  if (const std::string* mimeType = stringEntry(*properties, "mimeType"))
    change->mimeType = tvxHelperMethods::mimeTypefromString(*mimeType);
  if (const host::Value* tag = presentEntry(*properties, "tag"))
    change->tag = platform::description(*tag);
  if (const host::Value* dateTime = presentEntry(*properties, "createDateTime"))
    change->createDateTime = *dateTime;
  if (const host::Value* dpi = presentEntry(*properties, "dpi"))
    change->dpi = platform::intValue(*dpi);
  if (const host::Value* quality = presentEntry(*properties, "jpegQuality"))
    change->jpegQuality = platform::intValue(*quality);
  const std::string* filePath = stringEntry(*properties, "filePath");
  const bool givesPath = filePath && !filePath->empty();
  if (givesPath) change->file = absoluteImagePathFromRelative(*filePath);
  std::shared_ptr<ImageTurn> turn;
  {
    std::lock_guard lock(storeMutex_);
    const auto found = imageID ? view_.find(*imageID) : view_.end();
    if (found != view_.end()) {
      PageImage& view = found->second;
      change->image = view.image;
      change->number = nextNumber_++;
      const auto set = [&](const char* key, host::Value value) {
        view.set.insert_or_assign(key, std::pair{change->number, std::move(value)});
      };
      if (change->mimeType)
        set("mimeType", tvxHelperMethods::getQAFImageMimeType(*change->mimeType));
      if (change->tag) set("tag", *change->tag);
      if (change->createDateTime) set("createDateTime", *change->createDateTime);
      if (change->dpi) set("dpi", static_cast<double>(*change->dpi));
      if (change->jpegQuality) set("jpegQuality", *change->jpegQuality);
      if (change->file && view.file) {
        changeFileLocked(view, change->number, change->file, WriteFate::Repointed);
      } else if (change->file) {
        view.named = change->file;
      }
      turn = arriveLocked({*imageID}, command, Entry::Behind, Answered::AtOnce);
    }
  }
  // Answered outside the store's lock: the page may act again inside the answer's delivery.
  if (!turn) return sendFailureText(delegate_, kImageIdNotValid, command->callbackId);
  serveInOrder(turn, command, "qafSetImageProperties", kParametersIncorrect,
               [this, change] { applyProperties(*change); });
  if (givesPath && !change->file)
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxImageArray::applyProperties(const PropertyChange& change) {
  kit::tvxQAFImage& image = *change.image;
  if (change.mimeType) image.setImageMimeType(*change.mimeType);
  if (change.tag) image.setImageTag(*change.tag);
  if (change.createDateTime) image.setImageCreateDateTime(*change.createDateTime);
  if (change.dpi) image.setImageDPI(*change.dpi);
  if (change.jpegQuality) image.setJpegQuality(*change.jpegQuality);
  if (change.file) {
    const int code = image.specifyFilePath(*change.file);
    if (code != 0) {
      services_.logging().logLazily([&] {
        return "Specify file path error code and error string is " + std::to_string(code) + ", " +
               services_.environment().errors().findErrMsg(code);
      });
      // Asked of the kit before the view's lock is taken.
      const std::string imageID = image.getImageID();
      std::optional<std::string> file = image.getFilePath();
      std::lock_guard lock(storeMutex_);
      const auto found = view_.find(imageID);
      if (found != view_.end() && found->second.image == change.image) {
        if (found->second.fileSince == change.number) found->second.file = std::move(file);
        if (found->second.named == change.file) found->second.named.reset();
      }
    }
  }
  refreshFinished(change.image, change.number);
}

// A removal takes its images from the page's view as it arrives, its place in the order of each
// image it names, behind their writes and deletes sent before it, and its place in the order of
// each file they had, behind that file's writers sent before it; the files are deleted in those
// turns, and the removal is answered once all have been.
void tvxImageArray::cleanImageDictionary(const host::Command& command) {
  std::vector<std::string> listed;
  DeletePlaces places;
  const host::Array* imageIDs = firstArray(*command);
  if (imageIDs) {
    for (const host::Value& imageID : *imageIDs) listed.push_back(platform::description(imageID));
  }
  std::shared_ptr<ImageTurn> turn;
  {
    std::lock_guard lock(storeMutex_);
    const std::uint64_t number = nextNumber_++;
    for (const std::string& imageID : listed) {
      if (std::optional<FileTaken> file = removeFromViewLocked(imageID, number))
        places.emplace(imageID, takeDeletePlace(*file));
    }
    turn = arriveLocked(std::move(listed), command, Entry::Behind,
                        places.empty() ? Answered::InOrder : Answered::InFileTurn);
  }
  serveInOrder(turn, command, "qafRemoveImages", kParametersIncorrect,
               [this, command, places = std::move(places)] {
                 const host::Array* imageIDs = firstArray(*command);
                 if (!imageIDs)
                   return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
                 if (imageIDs->empty())
                   return sendFailureText(delegate_, kNoObjectFound, command->callbackId);
                 std::vector<std::string> removed;
                 for (const host::Value& imageID : *imageIDs)
                   removed.push_back(platform::description(imageID));
                 removeInFileTurns(command, removed, places);
               });
}

// The images the page sees stored as the removal arrives are the ones it removes, each in its
// order; an image stored after it was sent, a run's output say, stays. Every action of the store
// sent after it is served after it. A store that the actions sent before it have emptied is no
// object found. Each file the images had is deleted in its own turn, as for a removal of some.
void tvxImageArray::removeAllImages(const host::Command& command) {
  std::vector<std::string> stored;
  DeletePlaces places;
  std::shared_ptr<ImageTurn> turn;
  {
    std::lock_guard lock(storeMutex_);
    const std::uint64_t number = nextNumber_++;
    for (const auto& [id, view] : view_) stored.push_back(id);
    for (const std::string& imageID : stored) {
      if (std::optional<FileTaken> file = removeFromViewLocked(imageID, number))
        places.emplace(imageID, takeDeletePlace(*file));
    }
    turn = arriveLocked(stored, command, Entry::OfAll,
                        places.empty() ? Answered::InOrder : Answered::InFileTurn);
  }
  serveInOrder(turn, command, "qafRemoveAllImages", kNoObjectFound,
               [this, command, stored, places = std::move(places)] {
                 if (stored.empty())
                   return sendFailureText(delegate_, kNoObjectFound, command->callbackId);
                 removeInFileTurns(command, stored, places);
               });
}

void tvxImageArray::removeInFileTurns(const host::Command& command,
                                      const std::vector<std::string>& imageIDs,
                                      const DeletePlaces& places) {
  // One for each image, and one for the loop, so that the answer goes once all are done.
  const auto left = std::make_shared<std::atomic<std::size_t>>(imageIDs.size() + 1);
  const std::function<void()> oneDone = [this, command, left] {
    if (left->fetch_sub(1) == 1)
      sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
  };
  std::set<std::string_view> taken;
  for (const std::string& imageID : imageIDs) {
    const auto place = places.find(imageID);
    // An image listed twice has its file deleted once.
    const bool first = taken.insert(imageID).second;
    freeAndRemove(imageID, first && place != places.end() ? place->second : nullptr, oneDone);
  }
  oneDone();
}

}  // namespace webshell::bridge
