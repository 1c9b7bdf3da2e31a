// The store's registry and its paths.
#include "webshellplugin/bridge/image_store/image_array.h"

#include <algorithm>
#include <memory>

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
    std::lock_guard lock(viewMutex_);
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
  std::lock_guard lock(viewMutex_);
  const auto found = view_.find(imageID);
  return found == view_.end() ? nullptr : found->second.image;
}

std::size_t tvxImageArray::getSizeOfImageDictionary() const {
  std::lock_guard lock(viewMutex_);
  return view_.size();
}

void tvxImageArray::changeFileLocked(PageImage& view, std::uint64_t number,
                                     std::optional<std::string> file, WriteFate fate) {
  if (const auto write = writes_.find(view.fileSince);
      write != writes_.end() && write->second.fate == WriteFate::Stands && !write->second.failed) {
    write->second.fate = fate;
    write->second.by = number;
  }
  view.file = std::move(file);
  view.fileSince = number;
}

void tvxImageArray::removeFromViewLocked(const std::string& imageID, std::uint64_t number) {
  const auto found = view_.find(imageID);
  if (found == view_.end()) return;
  changeFileLocked(found->second, number, std::nullopt, WriteFate::Deleted);
  view_.erase(found);
}

void tvxImageArray::refreshFinished(const std::shared_ptr<kit::tvxQAFImage>& image,
                                    std::optional<std::uint64_t> appliedUpTo) {
  const std::string imageID = image->getImageID();
  host::Dictionary finished = kitProperties(imageID, *image);
  std::lock_guard lock(viewMutex_);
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
  std::lock_guard lock(viewMutex_);
  WriteRecord record;
  if (const auto write = writes_.find(number); write != writes_.end()) {
    record = write->second;
    write->second.failed = true;
    forgetWriteLocked(write);
  }
  const auto found = view_.find(imageID);
  if (found == view_.end()) return;
  PageImage& view = found->second;
  if (view.fileSince == number) {
    view.file = std::move(fileBefore);
    view.named = std::move(namedBefore);
  } else if (record.fate != WriteFate::Stands && view.fileSince == record.by) {
    if (record.fate == WriteFate::Repointed) {
      view.named = std::exchange(view.file, std::nullopt);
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

std::shared_ptr<tvxImageArray::ImageTurn> tvxImageArray::enterImageOrder(
    std::vector<std::string> imageIDs, Entry entry) {
  std::ranges::sort(imageIDs);
  imageIDs.erase(std::unique(imageIDs.begin(), imageIDs.end()), imageIDs.end());
  std::lock_guard lock(ordersMutex_);
  const std::uint64_t place = nextPlace_++;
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
  std::lock_guard lock(ordersMutex_);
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
    std::lock_guard lock(ordersMutex_);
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

void tvxImageArray::inImageOrder(std::vector<std::string> imageIDs, const host::Command& command,
                                 std::string_view action, std::string_view failure,
                                 std::function<void()> work, Entry entry) {
  const std::shared_ptr<ImageTurn> turn = enterImageOrder(std::move(imageIDs), entry);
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
