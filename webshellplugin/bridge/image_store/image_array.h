// The image store: the registry through which every image crosses between the page and the kit.
// The page holds only image IDs; services and controls put the images they obtain here and send
// the page each one's properties dictionary. The store also executes the page's image actions.
//
// Paths seen by the page are relative to the Documents folder. Any thread may call the native
// operations; the map is locked for each access alone.
#pragma once

#include <atomic>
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
  explicit tvxImageArray(Services& services);
  ~tvxImageArray() override;

  void setDelegate(tvxPluginProtocol* delegate) override;
  bool perform(std::string_view method, const host::Command& command) override;

  // Native operations.

  // Under the image's own ID, replacing an image stored under it.
  void addImageToDictionary(std::shared_ptr<kit::tvxQAFImage> image);
  std::shared_ptr<kit::tvxQAFImage> getImageObjectWithID(std::string_view imageID) const;
  // For an ID that names no image: zeros, false, the first names and no barcodes.
  host::Dictionary getImagePropertiesWithID(const std::string& imageID) const;
  std::size_t getSizeOfImageDictionary() const;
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
  // A delete's or removal's place in the order of a file that an image it takes had in the page's
  // view, taken as it arrives, behind the writers of that file sent before it; by image.
  struct DeletePlace;
  using DeletePlaces = std::map<std::string, std::shared_ptr<DeletePlace>, std::less<>>;
  // The image that the command's argument names, in its turn, or a failure answered and nothing.
  std::shared_ptr<kit::tvxQAFImage> namedImage(const host::Command& command) const;
  // The image ID that the command's argument names, as the images of its place in their orders.
  static std::vector<std::string> namedImageIDs(const host::Command& command);
  // Frees the kit's image and takes it out of the kit's map, in the image's turn; its file is
  // deleted in the turn of `place`, where one was taken, and `deleted` is told once it has been.
  void freeAndRemove(const std::string& imageID, const std::shared_ptr<DeletePlace>& place = {},
                     const std::function<void()>& deleted = {});
  void importPicture(const host::Command& command, std::optional<platform::PlatformImage> picture,
                     std::string_view failure);
  // The kit's operation on the named image, answered with its code, in the image's order.
  // `after` is told of the code before the answer goes.
  // `arrival`, where given, is the action's change of the page's view, made under the store's lock
  // in the step that takes its places.
  void answerKitCode(const host::Command& command, std::string_view action,
                     int (kit::tvxQAFImage::*operation)(), const char* logText,
                     std::function<void(kit::tvxQAFImage&, int)> after = {},
                     const std::function<void()>& arrival = {});
  // The kit's operation on the named image, answered with its code, on the calling thread.
  void answerKitCodeNow(const host::Command& command, int (kit::tvxQAFImage::*operation)(),
                        const char* logText,
                        const std::function<void(kit::tvxQAFImage&, int)>& after = {});
  // The action's work in a background block; should it throw, the command is answered the
  // failure and the log is told why.
  void inBackground(const host::Command& command, std::string_view action, std::string_view failure,
                    std::function<void()> work);
  // One image, one order: every action on an image's picture, file or properties (a write, read,
  // clear, size query, export, delete, property change, or removal) takes its place in the
  // image's order as it arrives, on the action's thread, and is served once those sent before it
  // have been answered. A place lasts as long as its turn; no place waits for a file, since an
  // image write leaves its image's order once the kit has written its picture, and waits for its
  // file's turn in the file's queue alone. A removal of all images is a place in the order of
  // every image stored as it arrives, and every action of the store sent after it, on any image
  // or on none, waits for it.
  class ImageTurn;
  enum class Entry {
    Behind,      // behind every place taken before it
    OfAll,       // a removal of all images: behind them, and before every place taken after it
    AfterFirst,  // an image write's landing, in its file's turn: behind the place being served
  };
  // Under the store's lock.
  std::shared_ptr<ImageTurn> enterImageOrderLocked(std::vector<std::string> imageIDs,
                                                   Entry entry = Entry::Behind);
  // Whether the turn is first in the order of each of its images now; when it is not, `later`
  // runs as the place before it goes, on the thread that lets that place go.
  bool firstOrLater(const std::shared_ptr<ImageTurn>& turn, std::function<void()> later);
  void leaveImageOrder(std::uint64_t place);
  // The action's work in a background block once its place in the images' orders has come. The
  // work keeps the turn until its action has been answered.
  enum class Answered {
    InOrder,     // in the image's turn, or in its file's for a write
    InFileTurn,  // a delete or removal, in the turn of a file it deletes
    AtOnce,      // on the action's thread, as it arrives
  };
  // An action's places, in its answer lines and its images' orders, are taken under the store's
  // lock in one step with what its arrival changes in the page's view, so that the view's numbers,
  // the answers' order and the images' orders agree, also for actions sent from several threads.
  std::shared_ptr<ImageTurn> arriveLocked(std::vector<std::string> imageIDs,
                                          const host::Command& command, Entry entry = Entry::Behind,
                                          Answered answered = Answered::InOrder);
  // Then, with the lock let go, the work in its turn.
  void serveInOrder(const std::shared_ptr<ImageTurn>& turn, const host::Command& command,
                    std::string_view action, std::string_view failure, std::function<void()> work);
  // Both, for an action whose arrival changes nothing of the view.
  void inImageOrder(std::vector<std::string> imageIDs, const host::Command& command,
                    std::string_view action, std::string_view failure, std::function<void()> work,
                    Entry entry = Entry::Behind, Answered answered = Answered::InOrder);

  // The answers of an image's actions in the order sent. A delete or removal that waits for a
  // file's turn is answered there; an action of its images sent after it whose answer is ready
  // first has that answer held, and sent in the order sent right after the earlier one, by the
  // thread that sends it. The actions themselves are served as ever: only their answers wait. An
  // action that arrives while none of its images has such a delete unanswered takes no place.
  class AnswerLine;
  // As the action arrives, under the store's lock: its place in the answer lines of its images, a
  // waiting one when it deletes in a file's turn.
  void takeAnswerPlaceLocked(const std::vector<std::string>& imageIDs, const host::Command& command,
                             bool deletesInFileTurn);

  // What the page sees of each stored image, kept as each action arrives, in the order sent:
  // whether it is still stored, its file, and the properties the page set that the kit has not
  // yet taken, over the picture's own properties as the kit last finished with it. Counts, IDs
  // and properties are answered from it at once; the kit's image follows in the image's order.
  struct PageImage {
    std::shared_ptr<kit::tvxQAFImage> image;
    std::optional<std::string> file;  // absolute
    // A path the page named for an image with no file: the kit reads it, and writes there, but
    // the image has a file only once one of them has worked.
    std::optional<std::string> named;
    std::uint64_t fileSince = 0;    // the number of the action that last gave or took it
    bool fileByPathChange = false;  // whether that action was a path change of a file
    host::Dictionary finished;      // as the kit last finished with the picture
    // Values the page set, by key, with the number of the action that set them.
    std::map<std::string, std::pair<std::uint64_t, host::Value>, std::less<>> set;
  };
  // What became of the file a write gave its image, told by the first later action that gives
  // the image another file or takes its file; a write that lands after that leaves the image as
  // that action left it.
  enum class WriteFate { Stands, Deleted, Repointed };
  struct WriteRecord {
    WriteFate fate = WriteFate::Stands;
    std::uint64_t by = 0;  // the number of the action that decided the fate
    int dependents = 0;    // later writes of the image whose checks wait for this one's outcome
    // Set once the write fails; the deletes and removals that took its file read it too.
    std::shared_ptr<std::atomic<bool>> failedFlag = std::make_shared<std::atomic<bool>>(false);
    bool failed() const { return failedFlag->load(); }
  };
  // The picture's own properties as the kit's image holds them now, without a file.
  host::Dictionary kitProperties(const std::string& imageID, const kit::tvxQAFImage& image) const;
  // The properties as the page sees them, or nothing for an image the page sees no more.
  std::optional<host::Dictionary> pageProperties(const std::string& imageID) const;
  // The image the page sees stored under the ID, or nothing.
  std::shared_ptr<kit::tvxQAFImage> pageImage(std::string_view imageID) const;
  // Under the lock: the image's file changed by the action numbered `number`, and the fate of a
  // write whose file the image named until then.
  void changeFileLocked(PageImage& view, std::uint64_t number, std::optional<std::string> file,
                        WriteFate fate);
  // The file an image had in the page's view as a delete or removal arrives, and, where an
  // earlier write of the image not yet landed gave it that file, whether that write has failed.
  struct FileTaken {
    std::string path;
    std::shared_ptr<const std::atomic<bool>> writeFailed;
  };
  // Under the lock, before the image's file changes.
  FileTaken fileTakenLocked(const PageImage& view) const;
  // Answers the file the image had in the page's view.
  std::optional<FileTaken> removeFromViewLocked(const std::string& imageID, std::uint64_t number);
  std::shared_ptr<DeletePlace> takeDeletePlace(const FileTaken& file);
  // In the image's turn: the kit's image lets go of its file, and the file is deleted in its own
  // turn. Where that turn has come the kit deletes it; else the kit's image forgets it without
  // touching the page's file, which is deleted once its turn comes. `told` hears, in the file's
  // turn, the code of the delete as the page's actions run one at a time give it: the kit's own,
  // else 0 where the file was there and the delete failure where an earlier delete had taken it.
  void deleteInFileTurn(const std::shared_ptr<DeletePlace>& place, kit::tvxQAFImage& image,
                        std::function<void(int)> told);
  // In a removal's turn: each image freed and removed, its file deleted in the turn of its place
  // by image, and the removal answered once every one is.
  void removeInFileTurns(const host::Command& command, const std::vector<std::string>& imageIDs,
                         const DeletePlaces& places);
  // The properties of the kit's image taken as the kit has finished with it; values the page set
  // up to `appliedUpTo` are the kit's own from then on.
  void refreshFinished(const std::shared_ptr<kit::tvxQAFImage>& image,
                       std::optional<std::uint64_t> appliedUpTo = std::nullopt);
  // A delete's number also gives the file the image had in the page's view.
  // Under the store's lock.
  std::optional<std::uint64_t> fileActionArrivesLocked(
      const host::Command& command, bool deletes, std::optional<FileTaken>* deletedFile = nullptr);
  // A write that failed, or was refused, leaves the image the file and the path it named before.
  void writeFailed(const std::string& imageID, std::uint64_t number,
                   std::optional<std::string> namedBefore,
                   std::optional<std::string> fileBefore = std::nullopt);
  // Under the lock: the write's record goes once no later write waits to hear of it.
  void forgetWriteLocked(std::map<std::uint64_t, WriteRecord>::iterator write);
  struct WriteRequest;
  // In the turn of a write sent while an earlier write of the image was unanswered: whether the
  // earlier one failed, so that this one finds the image with no file, and then this one gives it
  // its file as the earlier one would have.
  bool earlierWriteFailed(const std::shared_ptr<WriteRequest>& request);
  // Under the store's lock, as the write arrives.
  WriteRequest readWriteRequestLocked(const host::Command& command);
  void forgetTypeOf(const WriteRequest& request);
  void writeAtPrivateName(const std::shared_ptr<WriteRequest>& request,
                          const host::Command& command);
  // In the file's turn and the image's: the picture moved over the page's path, or the page's
  // path left as the actions sent after the write leave it, and the image pointed there unless
  // such an action gave it another file or none since.
  void landWrite(const std::shared_ptr<WriteRequest>& request, const host::Command& command);
  struct PropertyChange;
  void applyProperties(const PropertyChange& change);

  Services& services_;
  // The store's one short lock, over the page's view, the images' orders and the answer lines:
  // never held across a call into the kit or an answer to the page.
  mutable std::mutex storeMutex_;
  // The number each action takes as it arrives, and each place in an image's order.
  std::uint64_t nextNumber_ = 1;
  // The store answers through its answer line, which hands each answer on to the page's delegate.
  DelegateRef page_;
  std::unique_ptr<AnswerLine> answerLine_;
  DelegateRef delegate_;
  KeyedStore<kit::tvxQAFImage> images_;
  struct OrderedAction {
    std::vector<std::string> imageIDs;
    std::size_t ahead = 0;              // places before it that have not yet gone
    std::vector<std::uint64_t> behind;  // of a removal of all: the places taken after it
    std::function<void()> work;         // waiting to run once nothing is ahead
  };
  std::map<std::uint64_t, OrderedAction> ordered_;
  std::map<std::string, std::deque<std::uint64_t>> orders_;  // each image's places, first first
  std::vector<std::uint64_t> removalsOfAll_;                 // not yet served, first first
  // The page's view.
  std::map<std::string, PageImage, std::less<>> view_;
  // Of the writes not yet landed or failed, and of failed ones whose outcome a later write of the
  // image still waits to hear.
  std::map<std::uint64_t, WriteRecord> writes_;
};

}  // namespace webshell::bridge
