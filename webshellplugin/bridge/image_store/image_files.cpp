// The store's file actions: writing an image to a file under Documents, and the kit's own
// read, clear, delete and size operations on a stored image.
#include <unistd.h>

#include <exception>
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
// absolute path to write and the write's place in that path's order; else the failure to answer.
// A failure of the path (`pathFailure`) is answered in the image's turn, once the image has been
// found to have no file, as the checks of a write go in that order.
struct tvxImageArray::WriteRequest {
  std::shared_ptr<kit::tvxQAFImage> image;
  int mimeType = kit::MIMETYPE_UNKNOWN;
  std::string path;
  std::string_view failure;
  std::string_view pathFailure;
  platform::PathPlace place;
  // The picture as the kit wrote it at its private name, which the image names until the write
  // lands; and the same file under a second private name, the write's own, which a later action
  // on the image (a delete, a removal) cannot take from it.
  std::shared_ptr<platform::PrivateFile> written, kept;
};

// Checked as the action arrives, so that the write can take its place in the file then: writes
// into one file are moved in in the order the page sent them. Whether the image has a file is
// asked once the image's turn has come: the actions sent before it may give it one or take it.
tvxImageArray::WriteRequest tvxImageArray::readWriteRequest(const host::Command& command) const {
  const host::Dictionary* argument = firstDictionary(*command);
  const std::string* filePath = argument ? stringEntry(*argument, "filePath") : nullptr;
  const std::string* imageID = argument ? stringEntry(*argument, "imageID") : nullptr;
  if (!filePath || !imageID) return {.failure = kParametersIncorrect};
  std::shared_ptr<kit::tvxQAFImage> image = getImageObjectWithID(*imageID);
  if (!image) return {.failure = kImageIdNotValid};

  const std::optional<FileChoice> choice = chooseFile(image->imageMimeType(), *filePath);
  if (!choice) return {.image = std::move(image), .pathFailure = kExtensionDiffers};
  // A target that names something other than a file, a folder say, fails as the parameters do.
  const std::optional<std::string> absolute =
      absoluteImagePathFromRelative(*filePath + std::string(choice->suffix));
  if (!absolute || !platform::holdsFileOrNothing(*absolute))
    return {.image = std::move(image), .pathFailure = kParametersIncorrect};
  return {.image = std::move(image), .mimeType = choice->mimeType, .path = *absolute};
}

// A write whose arguments fail is answered from a background block, as one that passes is; so is
// one whose check threw, which the block throws again to have it answered and logged. One whose
// image is stored takes its place in its image's order as the action arrives, and in its file's
// when its path is sound.
void tvxImageArray::imageWriteToFile(const host::Command& command) {
  std::shared_ptr<WriteRequest> request;
  std::exception_ptr thrown;
  try {
    request = std::make_shared<WriteRequest>(readWriteRequest(command));
  } catch (...) {
    thrown = std::current_exception();
  }
  if (thrown || !request->failure.empty()) {
    return inBackground(command, "qafImageWriteToFile", kParametersIncorrect,
                        [this, command, request, thrown] {
                          if (thrown) std::rethrow_exception(thrown);
                          sendFailureText(delegate_, request->failure, command->callbackId);
                        });
  }
  if (request->pathFailure.empty()) {
    request->place = tvxHelperMethods::takePathPlace(
        services_, request->path,
        failureAnswer(services_.logging(), delegate_, "qafImageWriteToFile", kParametersIncorrect,
                      command->callbackId));
  }
  inImageOrder({request->image->getImageID()}, command, "qafImageWriteToFile", kParametersIncorrect,
               [this, request, command] { writeAtPrivateName(request, command); });
}

// In the image's turn the kit writes the picture at once, at a private name, and the image's
// order goes on; in the file's turn that is moved over the page's path, the image is pointed at
// the page's path, and only then is the write answered. A failure points the image at the page's
// path too, deletes what the kit left and is answered at once: the file is as it was. The specify
// code is answered when it failed, else the write's; the write runs whatever the specify
// answered.
void tvxImageArray::writeAtPrivateName(const std::shared_ptr<WriteRequest>& request,
                                       const host::Command& command) {
  kit::tvxQAFImage& image = *request->image;
  // Removed since it was sent, or in a file by an action sent before it.
  if (getImageObjectWithID(image.getImageID()) != request->image)
    return sendFailureText(delegate_, kImageIdNotValid, command->callbackId);
  if (image.getFilePath()) return sendFailureText(delegate_, kAlreadyInFile, command->callbackId);
  if (!request->pathFailure.empty())
    return sendFailureText(delegate_, request->pathFailure, command->callbackId);
  image.setImageMimeType(request->mimeType);
  kit::tvxError& errors = services_.environment().errors();
  tvxPGLoggingInternal& logging = services_.logging();
  request->written =
      std::make_shared<platform::PrivateFile>(services_.writersFolder(), request->path);
  const int specified = image.specifyFilePath(request->written->path());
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
    (void)image.specifyFilePath(request->path);
    request->written->discard();
    // Answered before the file's next writer is let go, so that the file's answers keep its order.
    sendCodeAnswer(delegate_, errors, code, command->callbackId);
    request->place = {};
    return;
  }
  // Where no second name can be had, the kit's own is moved in.
  request->kept = std::make_shared<platform::PrivateFile>(services_.writersFolder(), request->path);
  if (!request->written->written() || request->kept->path().empty() ||
      ::link(request->written->path().c_str(), request->kept->path().c_str()) != 0)
    request->kept = request->written;
  writeWaits(image.getImageID());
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

// A success that wrote nothing leaves the page's file as it was; one whose file cannot be moved
// in (a folder has taken the path, say) fails as a write the kit could not make, and leaves the
// image with no file. A write whose image was removed, or given another file or none, after it
// was sent still lands, and leaves the image as those actions left it.
void tvxImageArray::landWrite(const std::shared_ptr<WriteRequest>& request,
                              const host::Command& command) {
  kit::tvxQAFImage& image = *request->image;
  kit::tvxError& errors = services_.environment().errors();
  const bool ownsFile = writeStillOwnsFile(image.getImageID()) &&
                        getImageObjectWithID(image.getImageID()) == request->image;
  const bool moved = !request->kept->written() || request->kept->moveIn();
  if (!moved) {
    if (ownsFile) (void)image.deleteFile();
    request->written->discard();
    return sendCodeAnswer(delegate_, errors, kit::kFileWriteFailedCode, command->callbackId);
  }
  request->kept->discard();
  if (ownsFile) (void)image.specifyFilePath(request->path);
  request->written->discard();
  sendCodeAnswer(delegate_, errors, 0, command->callbackId);
}

void tvxImageArray::answerKitCode(const host::Command& command, std::string_view action,
                                  int (kit::tvxQAFImage::*operation)(), const char* logText) {
  inImageOrder(
      namedImageIDs(command), command, action, kParametersIncorrect,
      [this, command, operation, logText] { answerKitCodeNow(command, operation, logText); });
}

void tvxImageArray::answerKitCodeNow(const host::Command& command,
                                     int (kit::tvxQAFImage::*operation)(), const char* logText) {
  const std::shared_ptr<kit::tvxQAFImage> image = namedImage(command);
  if (!image) return;
  const int code = ((*image).*operation)();
  kit::tvxError& errors = services_.environment().errors();
  services_.logging().logLazily([&] {
    return std::string(logText) + std::to_string(code) + ", " +
           platform::description(tvxError2Dictionary::getDictionaryFromErrorCode(errors, code));
  });
  sendCodeAnswer(delegate_, errors, code, command->callbackId);
}

void tvxImageArray::imageReadFromFile(const host::Command& command) {
  answerKitCode(command, "qafImageReadFromFile", &kit::tvxQAFImage::imageReadFromFile,
                "Image read from file error code and error string is ");
}

void tvxImageArray::clearImageBitMap(const host::Command& command) {
  answerKitCode(command, "qafClearimageBitMap", &kit::tvxQAFImage::clearImageBitmap,
                "Clear image bit map error code and error string is ");
}

void tvxImageArray::deleteImageFromDisk(const host::Command& command) {
  inImageOrder(namedImageIDs(command), command, "qafDeleteFileFromDisk", kParametersIncorrect,
               [this, command] {
                 answerKitCodeNow(command, &kit::tvxQAFImage::deleteFile,
                                  "Delete file error code and error string is ");
                 if (const std::string* imageID = firstString(*command)) fileChanged(*imageID);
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
