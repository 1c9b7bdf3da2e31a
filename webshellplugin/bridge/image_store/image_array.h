// The image store: the registry through which every image crosses between the page and the kit.
// The page holds only image IDs; services and controls put the images they obtain here and send
// the page each one's properties dictionary. The store also executes the page's image actions.
//
// Paths seen by the page are relative to the Documents folder. Any thread may call the native
// operations; the map is locked for each access alone.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/keyed_store.h"
#include "webshellplugin/kit/image.h"

namespace webshell::bridge {

class Services;

class tvxImageArray : public ActionTarget, public std::enable_shared_from_this<tvxImageArray> {
 public:
  explicit tvxImageArray(Services& services) : services_(services) {}

  void setDelegate(tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  bool perform(std::string_view method, const host::Command& command) override;

  // Native operations.

  // Under the image's own ID, replacing an image stored under it.
  void addImageToDictionary(std::shared_ptr<kit::tvxQAFImage> image);
  std::shared_ptr<kit::tvxQAFImage> getImageObjectWithID(std::string_view imageID) const;
  // For an ID that names no image: zeros, false, the first names and no barcodes.
  host::Dictionary getImagePropertiesWithID(const std::string& imageID) const;
  std::size_t getSizeOfImageDictionary() const { return images_.size(); }
  std::string getDocumentDirectoryPath() const;
  // Drops the Documents folder from a path under it; a path elsewhere is answered whole.
  std::optional<std::string> relativeImagePathFromAbsolute(
      const std::optional<std::string>& absolutePath) const;
  // The path under Documents, with "." and ".." resolved and links followed; nothing when it
  // leaves Documents.
  std::optional<std::string> absoluteImagePathFromRelative(const std::string& relativePath) const;
  host::Dictionary convertImageProfiletoDict(const kit::tvxQAFImageProfile& profile) const;
  host::Array converttvxQAFBarCodeResultToAnObject(
      const std::vector<kit::tvxQAFBarCodeResult>& results) const;
  // Stores the image and answers the command with its properties.
  void sendImageId(const host::Command& command, std::shared_ptr<kit::tvxQAFImage> image);

  // Page actions.
  void getTotalImages(const host::Command& command);
  void getImageIDArray(const host::Command& command);
  void getImagePropertiesWithImageID(const host::Command& command);
  void setImagePropertiesWithID(const host::Command& command);
  void getImageFromBase64String(const host::Command& command);
  void image_getBase64ImageData(const host::Command& command);
  void getImageFromFile(const host::Command& command);
  void getImageAsBlob(const host::Command& command);
  void imageWriteToFile(const host::Command& command);
  void imageReadFromFile(const host::Command& command);
  void clearImageBitMap(const host::Command& command);
  void deleteImageFromDisk(const host::Command& command);
  void getImageSize(const host::Command& command);
  void cleanImageDictionary(const host::Command& command);
  void removeAllImages(const host::Command& command);

 private:
  // The image that the command's argument names, or a failure answered and nothing.
  std::shared_ptr<kit::tvxQAFImage> namedImage(const host::Command& command) const;
  // The image ID that the command's argument names, as the images of its place in their orders.
  static std::vector<std::string> namedImageIDs(const host::Command& command);
  void freeAndRemove(const std::string& imageID);
  void importPicture(const host::Command& command, std::optional<platform::PlatformImage> picture,
                     std::string_view failure);
  // The kit's operation on the named image, answered with its code, in the image's order.
  void answerKitCode(const host::Command& command, std::string_view action,
                     int (kit::tvxQAFImage::*operation)(), const char* logText);
  // The kit's operation on the named image, answered with its code, on the calling thread.
  void answerKitCodeNow(const host::Command& command, int (kit::tvxQAFImage::*operation)(),
                        const char* logText);
  // The action's work in a background block; should it throw, the command is answered the
  // failure and the log is told why.
  void inBackground(const host::Command& command, std::string_view action, std::string_view failure,
                    std::function<void()> work);
  // One image, one order: every action on an image's picture, file or properties (a write, read,
  // clear, size query, export, delete, property change or removal) takes its place in the image's
  // order as it arrives, on the action's thread, and is served once those sent before it have been
  // answered. A place lasts as long as its turn. An image has one write at a time: a write that
  // finds one in its image's order is given no place.
  class ImageTurn;
  std::shared_ptr<ImageTurn> enterImageOrder(std::vector<std::string> imageIDs, bool write = false);
  // Whether the turn is first in the order of each of its images now; when it is not, `later`
  // runs as the place before it goes, on the thread that lets that place go.
  bool firstOrLater(const std::shared_ptr<ImageTurn>& turn, std::function<void()> later);
  void leaveImageOrder(std::uint64_t place);
  // The action's work in a background block once its place in the images' orders has come. The
  // work keeps the turn until its action has been answered.
  void inImageOrder(std::vector<std::string> imageIDs, const host::Command& command,
                    std::string_view action, std::string_view failure, std::function<void()> work);
  struct WriteRequest;
  WriteRequest readWriteRequest(const host::Command& command) const;
  void writeAtPrivateName(const std::shared_ptr<WriteRequest>& request,
                          const std::shared_ptr<ImageTurn>& turn, const host::Command& command);
  void setProperties(const host::Command& command);

  Services& services_;
  DelegateRef delegate_;
  KeyedStore<kit::tvxQAFImage> images_;
  struct OrderedAction {
    std::vector<std::string> imageIDs;
    std::size_t ahead = 0;       // images in whose order it is not yet first
    bool write = false;          // of the image's picture to a file
    std::function<void()> work;  // waiting to run once it is first in each
  };
  std::mutex ordersMutex_;
  std::uint64_t nextPlace_ = 0;
  std::map<std::uint64_t, OrderedAction> ordered_;
  std::map<std::string, std::deque<std::uint64_t>> orders_;  // each image's places, first first
};

}  // namespace webshell::bridge
