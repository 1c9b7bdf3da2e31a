// The store's registry and its paths.
#include "webshellplugin/bridge/image_store/image_array.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/coercions.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/platform/path_holds.h"

namespace webshell::bridge {

namespace {

// The kit's code for an image with no file to delete.
constexpr int kNoFilePathCode = 20485;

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

class tvxImageArray::AnswerLine : public tvxPluginProtocol {
 public:
  // Under the store's lock.
  AnswerLine(const DelegateRef& page, std::mutex& storeMutex) : page_(page), mutex_(storeMutex) {}
  ~AnswerLine() override { endAnswers(); }
  AnswerLine(const AnswerLine&) = delete;
  AnswerLine& operator=(const AnswerLine&) = delete;

  // Under the store's lock.
  void takeLocked(const std::vector<std::string>& imageIDs, const std::string& callbackId,
                  bool waits) {
    auto place = std::make_shared<Place>(Place{.callbackId = callbackId, .waits = waits});
    for (const std::string& imageID : imageIDs) {
      const auto line = lines_.find(imageID);
      if (!waits && line == lines_.end()) continue;
      std::deque<std::shared_ptr<Place>>& taken =
          line != lines_.end() ? line->second : lines_[imageID];
      taken.push_back(place);
      place->imageIDs.push_back(imageID);
    }
    if (!place->imageIDs.empty()) places_.emplace(callbackId, std::move(place));
  }

  void sendSuccessCallBack(host::Value value, const CallbackId& callbackId) override {
    answer(true, std::move(value), callbackId);
  }
  void sendFailureCallBack(host::Value value, const CallbackId& callbackId) override {
    answer(false, std::move(value), callbackId);
  }

 private:
  struct Answer {
    bool success = true;
    host::Value value;
    CallbackId callbackId;
  };
  struct Place {
    std::string callbackId;
    bool waits = false;  // a delete or removal answered in a file's turn
    bool sent = false;
    std::optional<Answer> answer;
    std::vector<std::string> imageIDs;
  };

  void answer(bool success, host::Value value, const CallbackId& callbackId) {
    Answer answer{.success = success, .value = std::move(value), .callbackId = callbackId};
    {
      std::unique_lock lock(mutex_);
      // The first place taken under the callback that is still unanswered.
      const auto found = callbackId ? places_.lower_bound(*callbackId) : places_.end();
      if (found != places_.end() && found->first == *callbackId) {
        const std::shared_ptr<Place> place = found->second;
        places_.erase(found);
        place->answer = std::move(answer);
        if (place->imageIDs.empty()) {
          place->sent = true;
          outbox_.push_back(std::move(*place->answer));
        } else {
          releaseLocked(place->imageIDs);
        }
        if (sending_) return;
        sending_ = true;
        while (!outbox_.empty()) {
          Answer next = std::move(outbox_.front());
          outbox_.pop_front();
          lock.unlock();
          handOn(std::move(next));
          lock.lock();
        }
        sending_ = false;
        return;
      }
    }
    // An answer with no place goes on at once.
    handOn(std::move(answer));
  }

  void handOn(Answer answer) const {
    if (answer.success) {
      page_.success(std::move(answer.value), answer.callbackId);
    } else {
      page_.failure(std::move(answer.value), answer.callbackId);
    }
  }

  // Whether a delete or removal sent before the place, in one of its images' lines, is unsent.
  bool heldLocked(const std::shared_ptr<Place>& place) const {
    for (const std::string& imageID : place->imageIDs) {
      for (const std::shared_ptr<Place>& ahead : lines_.at(imageID)) {
        if (ahead == place) break;
        if (ahead->waits && !ahead->sent) return true;
      }
    }
    return false;
  }

  // Every answered place of the lines that nothing holds goes to the outbox, in the order sent,
  // and each line keeps only what is unsent.
  void releaseLocked(const std::vector<std::string>& imageIDs) {
    std::vector<std::string> touched = imageIDs;
    for (bool moved = true; moved;) {
      moved = false;
      for (const std::string& imageID : touched) {
        const auto line = lines_.find(imageID);
        if (line == lines_.end()) continue;
        for (const std::shared_ptr<Place>& place : line->second) {
          if (place->sent || !place->answer || heldLocked(place)) continue;
          place->sent = true;
          outbox_.push_back(std::move(*place->answer));
          place->answer.reset();
          for (const std::string& other : place->imageIDs) {
            if (std::ranges::find(touched, other) == touched.end()) touched.push_back(other);
          }
          moved = true;
        }
      }
    }
    for (const std::string& imageID : touched) {
      const auto line = lines_.find(imageID);
      if (line == lines_.end()) continue;
      std::erase_if(line->second, [](const std::shared_ptr<Place>& place) { return place->sent; });
      // What is left and holds nothing waits for no one: it takes no place.
      const bool holds = std::ranges::any_of(
          line->second, [](const std::shared_ptr<Place>& place) { return place->waits; });
      if (!holds) {
        for (const std::shared_ptr<Place>& place : line->second)
          std::erase(place->imageIDs, imageID);
        lines_.erase(line);
      }
    }
  }

  const DelegateRef& page_;
  std::mutex& mutex_;  // the store's
  std::map<std::string, std::deque<std::shared_ptr<Place>>, std::less<>> lines_;
  std::multimap<std::string, std::shared_ptr<Place>, std::less<>> places_;
  std::deque<Answer> outbox_;
  bool sending_ = false;
};

tvxImageArray::tvxImageArray(Services& services)
    : services_(services), answerLine_(std::make_unique<AnswerLine>(page_, storeMutex_)) {}

tvxImageArray::~tvxImageArray() = default;

void tvxImageArray::setDelegate(tvxPluginProtocol* delegate) {
  page_.set(delegate);
  delegate_.set(delegate ? answerLine_.get() : nullptr);
}

void tvxImageArray::takeAnswerPlaceLocked(const std::vector<std::string>& imageIDs,
                                          const host::Command& command, bool deletesInFileTurn) {
  if (command->callbackId)
    answerLine_->takeLocked(imageIDs, *command->callbackId, deletesInFileTurn);
}

bool tvxImageArray::perform(std::string_view method, const host::Command& command) {
  return performFrom<tvxImageArray>(*this, kMethods, method, command);
}

// The page sees the image stored from now on, with the file the kit gives it; an image stored
// under its ID before is dropped, and a write of that image that waits for its file lands
// without pointing it anywhere.
void tvxImageArray::addImageToDictionary(std::shared_ptr<kit::tvxQAFImage> image) {
  if (!image) return;
  const std::string imageID = image->getImageID();
  PageImage added{
      .image = image, .file = image->getFilePath(), .finished = kitProperties(imageID, *image)};
  if (added.file &&
      platform::leadsIntoPrivateFolder(*added.file, services_.platform().paths().temporary()))
    added.file.reset();
  {
    std::lock_guard lock(storeMutex_);
    images_.put(imageID, std::move(image));
    const std::uint64_t number = nextNumber_++;
    if (const auto earlier = view_.find(imageID); earlier != view_.end()) {
      // The same image stored again keeps what the page's actions gave it.
      if (earlier->second.image == added.image) {
        earlier->second.finished = std::move(added.finished);
        return;
      }
      changeFileLocked(earlier->second, number, std::nullopt, WriteFate::Repointed);
    }
    added.fileSince = number;
    view_.insert_or_assign(imageID, std::move(added));
  }
  services_.logging().logLazily(
      [&] { return "Image array dictionary is " + mapDescription(images_); });
}

std::shared_ptr<kit::tvxQAFImage> tvxImageArray::getImageObjectWithID(
    std::string_view imageID) const {
  return pageImage(imageID);
}

std::shared_ptr<kit::tvxQAFImage> tvxImageArray::pageImage(std::string_view imageID) const {
  std::lock_guard lock(storeMutex_);
  const auto found = view_.find(imageID);
  return found == view_.end() ? nullptr : found->second.image;
}

std::size_t tvxImageArray::getSizeOfImageDictionary() const {
  std::lock_guard lock(storeMutex_);
  return view_.size();
}

void tvxImageArray::changeFileLocked(PageImage& view, std::uint64_t number,
                                     std::optional<std::string> file, WriteFate fate) {
  if (const auto write = writes_.find(view.fileSince); write != writes_.end() &&
                                                       write->second.fate == WriteFate::Stands &&
                                                       !write->second.failed()) {
    write->second.fate = fate;
    write->second.by = number;
  }
  view.fileByPathChange = fate == WriteFate::Repointed && file.has_value();
  view.file = std::move(file);
  view.fileSince = number;
}

tvxImageArray::FileTaken tvxImageArray::fileTakenLocked(const PageImage& view) const {
  FileTaken taken{.path = view.file.value_or("")};
  if (const auto write = writes_.find(view.fileSince);
      write != writes_.end() && write->second.fate == WriteFate::Stands && !write->second.failed())
    taken.writeFailed = write->second.failedFlag;
  return taken;
}

std::optional<tvxImageArray::FileTaken> tvxImageArray::removeFromViewLocked(
    const std::string& imageID, std::uint64_t number) {
  const auto found = view_.find(imageID);
  if (found == view_.end()) return std::nullopt;
  std::optional<FileTaken> file;
  if (found->second.file) file = fileTakenLocked(found->second);
  changeFileLocked(found->second, number, std::nullopt, WriteFate::Deleted);
  view_.erase(found);
  return file;
}

// A delete's place in its file's queue, taken as the action arrives. The kit's half, in the image's
// order, says what to do in the file's turn; the place's queue runs it once that turn has come.
struct tvxImageArray::DeletePlace {
  platform::PathPlace inFile;
  // Where an earlier write not yet landed gave the image the file: whether it failed, leaving the
  // image as it was before it, and the page's file to no delete of the image.
  std::shared_ptr<const std::atomic<bool>> writeFailed;
};

std::shared_ptr<tvxImageArray::DeletePlace> tvxImageArray::takeDeletePlace(const FileTaken& file) {
  return std::make_shared<DeletePlace>(
      DeletePlace{.inFile = tvxHelperMethods::takePathPlace(services_, file.path),
                  .writeFailed = file.writeFailed});
}

void tvxImageArray::deleteInFileTurn(const std::shared_ptr<DeletePlace>& place,
                                     kit::tvxQAFImage& image, std::function<void(int)> told) {
  const std::shared_ptr<const std::atomic<bool>> writeFailed = place->writeFailed;
  const auto writeHasFailed = [writeFailed] { return writeFailed && writeFailed->load(); };
  platform::PathPlace& inFile = place->inFile;
  // A write that gave the image the file and has failed left the image as it was: the kit's image
  // answers for the file it has, and the page's file is left alone.
  if (writeHasFailed()) {
    told(image.deleteFile());
    return inFile.finish({});
  }
  // In the file's turn, or with no file, the kit answers for itself; where no private name can be
  // had, the kit deletes the page's file at once.
  const bool turn = inFile.turnHasCome();
  platform::PrivateFile aside;
  if (!turn && image.getFilePath())
    aside = platform::PrivateFile(services_.writersFolder(), inFile.path());
  if (turn || aside.path().empty()) {
    told(image.deleteFile());
    return inFile.finish({});
  }
  (void)image.specifyFilePath(aside.path());
  (void)image.deleteFile();
  aside.discard();
  // Where the write fails by the file's turn, the image had no file before it.
  inFile.finish([writeHasFailed, told = std::move(told)](platform::PathHold& hold) {
    if (writeHasFailed()) return told(kNoFilePathCode);
    told(platform::removeFile(hold.path()) ? 0 : kit::kFileDeleteFailedCode);
  });
}

void tvxImageArray::refreshFinished(const std::shared_ptr<kit::tvxQAFImage>& image,
                                    std::optional<std::uint64_t> appliedUpTo) {
  const std::string imageID = image->getImageID();
  host::Dictionary finished = kitProperties(imageID, *image);
  std::lock_guard lock(storeMutex_);
  const auto found = view_.find(imageID);
  if (found == view_.end() || found->second.image != image) return;
  found->second.finished = std::move(finished);
  if (appliedUpTo) {
    std::erase_if(found->second.set,
                  [&](const auto& entry) { return entry.second.first <= *appliedUpTo; });
  }
}

// The page's view is as the actions sent after the failed write would have left it without it:
// a path given to the image since, which found the write's file, is only named; a delete since
// leaves the path named before.
void tvxImageArray::writeFailed(const std::string& imageID, std::uint64_t number,
                                std::optional<std::string> namedBefore,
                                std::optional<std::string> fileBefore) {
  std::lock_guard lock(storeMutex_);
  WriteRecord record;
  if (const auto write = writes_.find(number); write != writes_.end()) {
    record = write->second;
    write->second.failedFlag->store(true);
    forgetWriteLocked(write);
  }
  const auto found = view_.find(imageID);
  if (found == view_.end()) return;
  PageImage& view = found->second;
  if (view.fileSince == number) {
    view.file = std::move(fileBefore);
    view.named = std::move(namedBefore);
  } else if (record.fate != WriteFate::Stands &&
             (view.fileSince == record.by ||
              (record.fate == WriteFate::Repointed && view.fileByPathChange &&
               view.fileSince > record.by))) {
    // Path changes after the one that repointed the write's file, with none other between, moved
    // a file that the failed write never gave: each of them only named a path.
    if (record.fate == WriteFate::Repointed) {
      // A second failed write that the same path change repointed finds it named already.
      if (view.file) view.named = std::exchange(view.file, std::nullopt);
    } else {
      view.named = std::move(namedBefore);
    }
  }
}

void tvxImageArray::forgetWriteLocked(std::map<std::uint64_t, WriteRecord>::iterator write) {
  if (write->second.dependents == 0) writes_.erase(write);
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

void tvxImageArray::freeAndRemove(const std::string& imageID,
                                  const std::shared_ptr<DeletePlace>& place,
                                  const std::function<void()>& deleted) {
  bool waits = false;
  if (const std::shared_ptr<kit::tvxQAFImage> image = images_.get(imageID)) {
    const int representation = image->imageRepresentation();
    const bool hasFile =
        representation == kit::IMAGE_REP_FILE || representation == kit::IMAGE_REP_BOTH;
    if (hasFile && image->fileRepresentation() == kit::FILE_BUFFERED) image->clearFileBuffer();
    (void)image->clearImageBitmap();
    if (place) {
      waits = true;
      deleteInFileTurn(place, *image, [deleted](int) {
        if (deleted) deleted();
      });
    } else if (image->getFilePath()) {
      (void)image->deleteFile();
    }
  }
  images_.remove(imageID);
  if (!waits && deleted) deleted();
}

void tvxImageArray::inBackground(const host::Command& command, std::string_view action,
                                 std::string_view failure, std::function<void()> work) {
  tvxHelperMethods::runInBackground(
      services_, std::move(work),
      failureAnswer(services_.logging(), delegate_, action, failure, command->callbackId));
}

// An action's place in the orders of its images; the place goes with the turn.
class tvxImageArray::ImageTurn {
 public:
  ImageTurn(std::weak_ptr<tvxImageArray> store, std::uint64_t place)
      : store_(std::move(store)), place_(place) {}
  ImageTurn(const ImageTurn&) = delete;
  ImageTurn& operator=(const ImageTurn&) = delete;
  ~ImageTurn() {
    if (const std::shared_ptr<tvxImageArray> images = store_.lock())
      images->leaveImageOrder(place_);
  }
  std::uint64_t place() const { return place_; }

 private:
  std::weak_ptr<tvxImageArray> store_;
  const std::uint64_t place_;
};

std::shared_ptr<tvxImageArray::ImageTurn> tvxImageArray::enterImageOrderLocked(
    std::vector<std::string> imageIDs, Entry entry) {
  std::ranges::sort(imageIDs);
  imageIDs.erase(std::unique(imageIDs.begin(), imageIDs.end()), imageIDs.end());
  const std::uint64_t place = nextNumber_++;
  OrderedAction& action = ordered_[place];
  for (const std::string& imageID : imageIDs) {
    std::deque<std::uint64_t>& order = orders_[imageID];
    if (entry != Entry::AfterFirst || order.empty()) {
      if (!order.empty()) ++action.ahead;
      order.push_back(place);
      continue;
    }
    // A landing goes before every place that waits, and after the one being served, if any.
    OrderedAction& first = ordered_.at(order.front());
    if (first.ahead == 0 && !first.work) {
      ++action.ahead;
      order.insert(order.begin() + 1, place);
    } else {
      ++first.ahead;
      order.push_front(place);
    }
  }
  if (entry != Entry::AfterFirst) {
    for (const std::uint64_t removal : removalsOfAll_) {
      ordered_.at(removal).behind.push_back(place);
      ++action.ahead;
    }
  }
  if (entry == Entry::OfAll) removalsOfAll_.push_back(place);
  action.imageIDs = std::move(imageIDs);
  return std::make_shared<ImageTurn>(weak_from_this(), place);
}

bool tvxImageArray::firstOrLater(const std::shared_ptr<ImageTurn>& turn,
                                 std::function<void()> later) {
  std::lock_guard lock(storeMutex_);
  OrderedAction& action = ordered_.at(turn->place());
  if (action.ahead == 0) return true;
  action.work = std::move(later);
  return false;
}

// The actions that the place kept waiting go on once it has gone, outside the lock; each work
// only hands its action on, or wakes the thread that waits for it, so nothing is served inside
// the turn that ends.
void tvxImageArray::leaveImageOrder(std::uint64_t place) {
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard lock(storeMutex_);
    const auto left = ordered_.find(place);
    if (left == ordered_.end()) return;
    const auto goOn = [&](std::uint64_t next) {
      OrderedAction& action = ordered_.at(next);
      if (--action.ahead == 0 && action.work) ready.push_back(std::exchange(action.work, {}));
    };
    for (const std::string& imageID : left->second.imageIDs) {
      std::deque<std::uint64_t>& order = orders_.at(imageID);
      const bool wasFirst = order.front() == place;
      std::erase(order, place);
      if (order.empty()) {
        orders_.erase(imageID);
        continue;
      }
      if (wasFirst) goOn(order.front());
    }
    for (const std::uint64_t next : left->second.behind) goOn(next);
    std::erase(removalsOfAll_, place);
    ordered_.erase(left);
  }
  for (std::function<void()>& work : ready) work();
}

std::shared_ptr<tvxImageArray::ImageTurn> tvxImageArray::arriveLocked(
    std::vector<std::string> imageIDs, const host::Command& command, Entry entry,
    Answered answered) {
  if (entry != Entry::AfterFirst && answered != Answered::AtOnce)
    takeAnswerPlaceLocked(imageIDs, command, answered == Answered::InFileTurn);
  return enterImageOrderLocked(std::move(imageIDs), entry);
}

void tvxImageArray::inImageOrder(std::vector<std::string> imageIDs, const host::Command& command,
                                 std::string_view action, std::string_view failure,
                                 std::function<void()> work, Entry entry, Answered answered) {
  std::shared_ptr<ImageTurn> turn;
  {
    std::lock_guard lock(storeMutex_);
    turn = arriveLocked(std::move(imageIDs), command, entry, answered);
  }
  serveInOrder(turn, command, action, failure, std::move(work));
}

void tvxImageArray::serveInOrder(const std::shared_ptr<ImageTurn>& turn,
                                 const host::Command& command, std::string_view action,
                                 std::string_view failure, std::function<void()> work) {
  std::function<void()> serve = [this, turn, command, action, failure, work = std::move(work)] {
    inBackground(command, action, failure, [turn, work] { work(); });
  };
  if (firstOrLater(turn, serve)) serve();
}

std::vector<std::string> tvxImageArray::namedImageIDs(const host::Command& command) {
  const host::Value* argument = firstArgument(*command);
  const std::string* imageID = argument ? argument->asString() : nullptr;
  return imageID ? std::vector{*imageID} : std::vector<std::string>();
}

std::shared_ptr<kit::tvxQAFImage> tvxImageArray::namedImage(const host::Command& command) const {
  const host::Value* argument = firstArgument(*command);
  const std::string* imageID = argument ? argument->asString() : nullptr;
  if (!imageID) {
    sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
    return nullptr;
  }
  std::shared_ptr<kit::tvxQAFImage> image = images_.get(*imageID);
  if (!image) sendFailureText(delegate_, kImageIdNotValid, command->callbackId);
  return image;
}

}  // namespace webshell::bridge
