// The store's file actions: writing an image to a file under Documents, and the kit's own
// read, clear, delete and size operations on a stored image.
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/coercions.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/platform/path_holds.h"

namespace webshell::bridge {

namespace {

constexpr std::string_view kAlreadyInFile =
    "Failed to write Image to File - Given Image already in File format.";
constexpr std::string_view kExtensionDiffers =
    "Given File extension is different from Image Mime Type.";

struct FileChoice {
  int mimeType;
  std::string_view suffix;
};

// The MIME type to write and the suffix to append, or nothing when the path's extension cannot
// be matched to the image's type. Extensions are found anywhere in the path, case included.
std::optional<FileChoice> chooseFile(int mimeType, const std::string& path) {
  const bool hasExtension = path.find(".jpg") != std::string::npos ||
                            path.find(".png") != std::string::npos ||
                            path.find(".tif") != std::string::npos;
  switch (mimeType) {
    case kit::MIMETYPE_UNKNOWN:
      return hasExtension ? FileChoice{kit::MIMETYPE_JPEG, ""}
                          : FileChoice{kit::MIMETYPE_PNG, ".png"};
    case kit::MIMETYPE_JPEG:
      return FileChoice{kit::MIMETYPE_JPEG, hasExtension ? "" : ".jpg"};
    case kit::MIMETYPE_PNG:
      return FileChoice{kit::MIMETYPE_PNG, hasExtension ? "" : ".png"};
    case kit::MIMETYPE_TIFF:
      return FileChoice{kit::MIMETYPE_TIFF, hasExtension ? "" : ".tif"};
    default:
      if (hasExtension) return std::nullopt;
      return FileChoice{kit::MIMETYPE_JPEG, ".jpg"};
  }
}

}  // namespace

// The request of a write whose arguments passed: the image, the MIME type to give it, the
// absolute path to write, the write's number and its place in that path's order; else the
// failure to answer. A failure judged from the image (`inTurn`) is answered in the image's turn,
// so that the image's answers keep the order sent.
struct tvxImageArray::WriteRequest {
  std::string imageID;
  std::shared_ptr<kit::tvxQAFImage> image;
  int mimeType = kit::MIMETYPE_UNKNOWN;
  std::string path;
  std::uint64_t number = 0;
  std::optional<std::string> namedBefore;  // the path the image named, with no file, before
  // The earlier write of the image, unanswered as this one arrived, whose file it then named.
  std::optional<std::uint64_t> afterWrite;
  std::string_view failure;
  std::string_view inTurn;
  platform::PathPlace place;
  // The picture as the kit wrote it at its private name, which the image names until the write
  // lands; and the same file under a second private name, the write's own, which a later action
  // on the image (a delete, a removal) cannot take from it.
  std::shared_ptr<platform::PrivateFile> written, kept;
};

// Judged as the action arrives, against the image as the page's actions sent before it leave it:
// its file, and its MIME type with the one the page set. A write that passes gives the image its
// file in the page's view from then on, and takes its place in the file: writes into one file
// are moved in in the order the page sent them. Its checks go in their order: a file the image
// already has, then the path's extension, then the path.
tvxImageArray::WriteRequest tvxImageArray::readWriteRequestLocked(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  const std::string* filePath = argument ? stringEntry(*argument, "filePath") : nullptr;
  const std::string* imageID = argument ? stringEntry(*argument, "imageID") : nullptr;
  if (!filePath || !imageID) return {.failure = kParametersIncorrect};
  const auto found = view_.find(*imageID);
  if (found == view_.end()) return {.failure = kImageIdNotValid};
  PageImage& view = found->second;
  WriteRequest request{.imageID = *imageID, .image = view.image};
  if (view.file) {
    // A file that an earlier write, not yet answered, gave the image is the image's only if that
    // write does not fail: this one is judged in its turn, once the kit has done that one.
    auto earlier = writes_.find(view.fileSince);
    // Or a path given since to an image whose file was such a write's: it is a file only if that
    // write does not fail.
    if (earlier == writes_.end()) {
      earlier = std::ranges::find_if(writes_, [&](const auto& write) {
        return write.second.fate == WriteFate::Repointed && write.second.by == view.fileSince;
      });
    }
    if (earlier == writes_.end() || earlier->second.failed()) {
      request.inTurn = kAlreadyInFile;
      return request;
    }
    ++earlier->second.dependents;
    request.afterWrite = earlier->first;
  }
  const auto setMimeType = view.set.find("mimeType");
  const host::Value& mimeName =
      setMimeType != view.set.end() ? setMimeType->second.second : view.finished.at("mimeType");
  const int mimeType =
      tvxHelperMethods::mimeTypefromString(mimeName.asString() ? *mimeName.asString() : "");
  const std::optional<FileChoice> choice = chooseFile(mimeType, *filePath);
  if (!choice) {
    request.inTurn = kExtensionDiffers;
    return request;
  }
  // A target that names something other than a file, a folder say, fails as the parameters do.
  const std::optional<std::string> absolute =
      absoluteImagePathFromRelative(*filePath + std::string(choice->suffix));
  if (!absolute || !platform::holdsFileOrNothing(*absolute)) {
    request.inTurn = kParametersIncorrect;
    return request;
  }
  request.mimeType = choice->mimeType;
  request.path = *absolute;
  request.number = nextNumber_++;
  if (request.afterWrite) return request;
  view.set.insert_or_assign(
      "mimeType", std::pair{request.number,
                            host::Value(tvxHelperMethods::getQAFImageMimeType(choice->mimeType))});
  changeFileLocked(view, request.number, request.path, WriteFate::Stands);
  request.namedBefore = std::exchange(view.named, std::nullopt);
  writes_.emplace(request.number, WriteRecord{});
  return request;
}

bool tvxImageArray::earlierWriteFailed(const std::shared_ptr<WriteRequest>& request) {
  const std::string imageID = request->image->getImageID();
  std::lock_guard lock(storeMutex_);
  const auto earlier = writes_.find(*request->afterWrite);
  // Gone: the earlier write has landed.
  if (earlier == writes_.end()) return false;
  const WriteRecord inherited = earlier->second;
  --earlier->second.dependents;
  if (earlier->second.failed()) forgetWriteLocked(earlier);
  if (!inherited.failed() || request->path.empty()) return inherited.failed();
  // A path given between the two left the image with no file, only a name: this write is then
  // made as on an image with no file. Else the actions sent after this write that found the
  // earlier one's file found this one's.
  const bool changedBetween = inherited.fate != WriteFate::Stands && inherited.by < request->number;
  const WriteRecord record =
      changedBetween ? WriteRecord{} : WriteRecord{.fate = inherited.fate, .by = inherited.by};
  writes_.emplace(request->number, record);
  const auto found = view_.find(imageID);
  if (found == view_.end() || found->second.image != request->image) return true;
  PageImage& view = found->second;
  if (changedBetween && view.fileSince != inherited.by) return true;
  if (record.fate == WriteFate::Stands) {
    view.set.insert_or_assign(
        "mimeType",
        std::pair{request->number,
                  host::Value(tvxHelperMethods::getQAFImageMimeType(request->mimeType))});
    view.file = request->path;
    view.fileSince = request->number;
    view.fileByPathChange = false;
    request->namedBefore = std::exchange(view.named, std::nullopt);
  } else if (record.fate == WriteFate::Repointed && view.fileSince == inherited.by) {
    // The earlier failure left the path given since only named; with this write it is a file.
    view.file = std::exchange(view.named, std::nullopt);
  }
  return true;
}

// A write refused before it chose its picture's type leaves the type the page saw before it.
void tvxImageArray::forgetTypeOf(const WriteRequest& request) {
  const std::string imageID = request.image->getImageID();
  std::lock_guard lock(storeMutex_);
  const auto found = view_.find(imageID);
  if (found == view_.end()) return;
  const auto type = found->second.set.find("mimeType");
  if (type != found->second.set.end() && type->second.first == request.number)
    found->second.set.erase(type);
}

// A write whose arguments fail is answered from a background block, as one that passes is; so is
// one whose check threw, which the block throws again to have it answered and logged. One whose
// image is stored takes its place in its image's order as the action arrives, and in its file's
// when it passed its checks.
void tvxImageArray::imageWriteToFile(const host::Command& command) {
  std::shared_ptr<WriteRequest> request;
  std::exception_ptr thrown;
  std::shared_ptr<ImageTurn> turn;
  {
    std::lock_guard lock(storeMutex_);
    try {
      request = std::make_shared<WriteRequest>(readWriteRequestLocked(command));
      if (request->failure.empty()) {
        if (request->inTurn.empty()) {
          request->place = tvxHelperMethods::takePathPlace(
              services_, request->path,
              failureAnswer(services_.logging(), delegate_, "qafImageWriteToFile",
                            kParametersIncorrect, command->callbackId));
        }
        turn = arriveLocked({request->imageID}, command);
      }
    } catch (...) {
      thrown = std::current_exception();
    }
  }
  if (thrown || !turn) {
    return inBackground(command, "qafImageWriteToFile", kParametersIncorrect,
                        [this, command, request, thrown] {
                          if (thrown) std::rethrow_exception(thrown);
                          sendFailureText(delegate_, request->failure, command->callbackId);
                        });
  }
  serveInOrder(turn, command, "qafImageWriteToFile", kParametersIncorrect,
               [this, request, command] { writeAtPrivateName(request, command); });
}

// In the image's turn the kit writes the picture at once, at a private name, and the image's
// order goes on; in the file's turn that is moved over the page's path, the image is pointed at
// the page's path, and only then is the write answered. A failure leaves the image as it was
// before the write, with no file, deletes what the kit left and is answered at once: the file is
// as it was. The specify code is answered when it failed, else the write's; the write runs
// whatever the specify answered. Where no private name can be had the kit is not called, and the
// write fails as one the kit could not make.
void tvxImageArray::writeAtPrivateName(const std::shared_ptr<WriteRequest>& request,
                                       const host::Command& command) {
  kit::tvxQAFImage& image = *request->image;
  if (request->afterWrite && !earlierWriteFailed(request)) {
    request->place = {};
    return sendFailureText(delegate_, kAlreadyInFile, command->callbackId);
  }
  if (!request->inTurn.empty())
    return sendFailureText(delegate_, request->inTurn, command->callbackId);
  kit::tvxError& errors = services_.environment().errors();
  const auto fail = [&](int code) {
    writeFailed(image.getImageID(), request->number, request->namedBefore);
    refreshFinished(request->image, request->number);
    // Answered before the file's next writer is let go, so that the file's answers keep its order.
    sendCodeAnswer(delegate_, errors, code, command->callbackId);
    request->place = {};
  };
  // A path the page named for the image, with no file, may have become its file by the actions
  // ahead of the write (a read of it): the image is then in a file already.
  if (request->namedBefore) {
    if (const std::optional<std::string> file = image.getFilePath()) {
      writeFailed(image.getImageID(), request->number, std::nullopt, file);
      forgetTypeOf(*request);
      request->place = {};
      return sendFailureText(delegate_, kAlreadyInFile, command->callbackId);
    }
  }
  image.setImageMimeType(request->mimeType);
  tvxPGLoggingInternal& logging = services_.logging();
  request->written =
      std::make_shared<platform::PrivateFile>(services_.writersFolder(), request->path);
  const std::string privateName = request->written->path();
  if (privateName.empty()) return fail(kit::kFileWriteFailedCode);
  const int specified = image.specifyFilePath(privateName);
  logging.logLazily([&] {
    return "Specify file path error code and error string is " + std::to_string(specified) + ", " +
           errors.findErrMsg(specified);
  });
  const int written = image.imageWriteToFile();
  logging.logLazily([&] {
    return "Image write to file error code and error string is " + std::to_string(written) + ", " +
           errors.findErrMsg(written);
  });
  const int code = specified != 0 ? specified : written;
  if (code != 0) {
    // The image had no file before; the kit forgets the private name it was given, and names
    // again the path the page had named.
    if (image.getFilePath() == privateName) (void)image.deleteFile();
    if (request->namedBefore) (void)image.specifyFilePath(*request->namedBefore);
    request->written->discard();
    return fail(code);
  }
  // Where no second name can be had, the kit's own is moved in.
  request->kept = std::make_shared<platform::PrivateFile>(services_.writersFolder(), request->path);
  if (!request->written->written() || request->kept->path().empty() ||
      ::link(privateName.c_str(), request->kept->path().c_str()) != 0)
    request->kept = request->written;
  refreshFinished(request->image, request->number);
  request->place.finish([this, request, command](platform::PathHold& hold) {
    // The landing takes the image's order after the action being served, so that the image is
    // pointed at the page's path between two of its actions, and is answered in the file's turn.
    auto held = std::make_shared<platform::PathHold>(std::move(hold));
    inImageOrder(
        {request->image->getImageID()}, command, "qafImageWriteToFile", kParametersIncorrect,
        [this, request, command, held] {
          landWrite(request, command);
          held->release();
        },
        Entry::AfterFirst);
  });
}

// The write lands as the page's actions run one at a time would leave it. The picture is moved
// over the page's path, and the image pointed there unless an action sent after the write has
// already given the kit's image another file or taken its file; where that action deleted the
// file or removed the image, the page's path ends with no file. Where such an action is still to
// be served, it finds the image at the page's path, as it would have. A success that wrote
// nothing leaves the page's file as it was; one whose file cannot be moved in (a folder has taken
// the path, say) fails as a write the kit could not make, and leaves the image with no file when
// it still had the write's.
void tvxImageArray::landWrite(const std::shared_ptr<WriteRequest>& request,
                              const host::Command& command) {
  kit::tvxQAFImage& image = *request->image;
  kit::tvxError& errors = services_.environment().errors();
  WriteFate fate = WriteFate::Repointed;
  {
    std::lock_guard lock(storeMutex_);
    if (const auto found = writes_.find(request->number); found != writes_.end())
      fate = found->second.fate;
  }
  // The kit's image still names the private name: no later action on its file has been served.
  const bool kitStillNamesIt = image.getFilePath() == request->written->path();
  const auto landed = [&] {
    std::lock_guard lock(storeMutex_);
    writes_.erase(request->number);
  };
  if (fate == WriteFate::Deleted && !kitStillNamesIt) {
    // The delete or removal took its place in the file behind this write, and deletes in its turn
    // what lands here.
    const bool moved = !request->kept->written() || request->kept->moveIn();
    request->kept->discard();
    request->written->discard();
    if (!moved) {
      writeFailed(image.getImageID(), request->number, request->namedBefore);
      return sendCodeAnswer(delegate_, errors, kit::kFileWriteFailedCode, command->callbackId);
    }
    landed();
    return sendCodeAnswer(delegate_, errors, 0, command->callbackId);
  }
  // The later actions not yet served find the image at the page's path, as they would have.
  const bool pointsAtIt = kitStillNamesIt;
  const bool moved = !request->kept->written() || request->kept->moveIn();
  if (!moved) {
    if (pointsAtIt) (void)image.deleteFile();
    request->written->discard();
    writeFailed(image.getImageID(), request->number, request->namedBefore);
    refreshFinished(request->image);
    return sendCodeAnswer(delegate_, errors, kit::kFileWriteFailedCode, command->callbackId);
  }
  landed();
  request->kept->discard();
  if (pointsAtIt) (void)image.specifyFilePath(request->path);
  request->written->discard();
  refreshFinished(request->image);
  sendCodeAnswer(delegate_, errors, 0, command->callbackId);
}

void tvxImageArray::answerKitCode(const host::Command& command, std::string_view action,
                                  int (kit::tvxQAFImage::*operation)(), const char* logText,
                                  std::function<void(kit::tvxQAFImage&, int)> after,
                                  const std::function<void()>& arrival) {
  std::shared_ptr<ImageTurn> turn;
  {
    std::lock_guard lock(storeMutex_);
    if (arrival) arrival();
    turn = arriveLocked(namedImageIDs(command), command);
  }
  serveInOrder(turn, command, action, kParametersIncorrect,
               [this, command, operation, logText, after = std::move(after)] {
                 answerKitCodeNow(command, operation, logText, after);
               });
}

void tvxImageArray::answerKitCodeNow(const host::Command& command,
                                     int (kit::tvxQAFImage::*operation)(), const char* logText,
                                     const std::function<void(kit::tvxQAFImage&, int)>& after) {
  const std::shared_ptr<kit::tvxQAFImage> image = namedImage(command);
  if (!image) return;
  const int code = ((*image).*operation)();
  if (after) after(*image, code);
  refreshFinished(image);
  kit::tvxError& errors = services_.environment().errors();
  services_.logging().logLazily([&] {
    return std::string(logText) + std::to_string(code) + ", " +
           platform::description(tvxError2Dictionary::getDictionaryFromErrorCode(errors, code));
  });
  sendCodeAnswer(delegate_, errors, code, command->callbackId);
}

// The number an action on the image's file takes as it arrives, or nothing for an image the page
// does not see.
std::optional<std::uint64_t> tvxImageArray::fileActionArrivesLocked(
    const host::Command& command, bool deletes, std::optional<FileTaken>* deletedFile) {
  const std::string* imageID = firstString(*command);
  if (!imageID) return std::nullopt;
  const auto found = view_.find(*imageID);
  if (found == view_.end()) return std::nullopt;
  const std::uint64_t number = nextNumber_++;
  if (deletes) {
    if (deletedFile && found->second.file) *deletedFile = fileTakenLocked(found->second);
    changeFileLocked(found->second, number, std::nullopt, WriteFate::Deleted);
  }
  return number;
}

// A read of the path the page named for an image with no file makes it the image's file, unless
// an action on the image's file sent after the read has been heard of: that one settles it.
void tvxImageArray::imageReadFromFile(const host::Command& command) {
  // Taken as the read arrives, in the step that takes its places.
  const auto number = std::make_shared<std::optional<std::uint64_t>>();
  answerKitCode(
      command, "qafImageReadFromFile", &kit::tvxQAFImage::imageReadFromFile,
      "Image read from file error code and error string is ",
      [this, number](kit::tvxQAFImage& image, int code) {
        if (code != 0 || !*number) return;
        const std::string imageID = image.getImageID();
        std::lock_guard lock(storeMutex_);
        const auto found = view_.find(imageID);
        if (found == view_.end() || found->second.image.get() != &image || found->second.file ||
            found->second.fileSince > **number)
          return;
        found->second.file = std::exchange(found->second.named, std::nullopt);
      },
      [this, command, number] { *number = fileActionArrivesLocked(command, false); });
}

void tvxImageArray::clearImageBitMap(const host::Command& command) {
  answerKitCode(command, "qafClearimageBitMap", &kit::tvxQAFImage::clearImageBitmap,
                "Clear image bit map error code and error string is ");
}

// The image has no file in the page's view from the delete's arrival on. A path named for an
// image with no file stays named, as the kit forgets only a file's; whether the image had a file
// by the delete's turn (a read sent before it may have made one) is settled then. The file the
// image had in the page's view is deleted in that file's order, behind its writers sent before the
// delete, and the delete is answered there with the code that turn gives.
void tvxImageArray::deleteImageFromDisk(const host::Command& command) {
  std::optional<std::uint64_t> number;
  std::shared_ptr<DeletePlace> place;
  std::shared_ptr<ImageTurn> turn;
  {
    std::lock_guard lock(storeMutex_);
    std::optional<FileTaken> file;
    number = fileActionArrivesLocked(command, true, &file);
    if (file) place = takeDeletePlace(*file);
    turn = arriveLocked(namedImageIDs(command), command, Entry::Behind,
                        place ? Answered::InFileTurn : Answered::InOrder);
  }
  serveInOrder(turn, command, "qafDeleteFileFromDisk", kParametersIncorrect,
               [this, command, number, place = std::move(place)] {
                 const std::shared_ptr<kit::tvxQAFImage> image = namedImage(command);
                 if (!image) return;
                 const bool hadFile = image->getFilePath().has_value();
                 const std::function<void(int)> told = [this, command, image](int code) {
                   kit::tvxError& errors = services_.environment().errors();
                   services_.logging().logLazily([&] {
                     return "Delete file error code and error string is " + std::to_string(code) +
                            ", " +
                            platform::description(
                                tvxError2Dictionary::getDictionaryFromErrorCode(errors, code));
                   });
                   sendCodeAnswer(delegate_, errors, code, command->callbackId);
                 };
                 if (place) {
                   deleteInFileTurn(place, *image, told);
                 } else {
                   told(image->deleteFile());
                 }
                 refreshFinished(image);
                 if (!number || !hadFile) return;
                 const std::string imageID = image->getImageID();
                 std::lock_guard lock(storeMutex_);
                 const auto found = view_.find(imageID);
                 if (found != view_.end() && found->second.image == image &&
                     found->second.fileSince == *number)
                   found->second.named.reset();
               });
}

void tvxImageArray::getImageSize(const host::Command& command) {
  inImageOrder(namedImageIDs(command), command, "qafGetImageSize", kParametersIncorrect,
               [this, command] {
                 const std::shared_ptr<kit::tvxQAFImage> image = namedImage(command);
                 if (image) delegate_.success(image->getImageSize(), command->callbackId);
               });
}

}  // namespace webshell::bridge
