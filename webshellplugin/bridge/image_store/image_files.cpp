// The store's file actions: writing an image to a file under Documents, and the kit's own
// read, clear, delete and size operations on a stored image.
#include <exception>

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

// The kit reads and deletes an image's file by the image's own path. While a writer holds that
// path the page's picture may lie aside from it, and the writer's output at it: the kit is
// pointed at where the picture lies for the call, and an image that still has its file there
// after it is pointed back at its path, also when the call throws. The writer settles nothing of
// the picture meanwhile, and a picture deleted where it lies aside stays deleted.
int tvxImageArray::onOwnFile(kit::tvxQAFImage& image, int (kit::tvxQAFImage::*operation)()) {
  const std::optional<std::string> path = image.getFilePath();
  if (!path) return (image.*operation)();
  int code = 0;
  platform::actOnOwnFile(*path, [&](const std::string& place) {
    if (place == *path) {
      code = (image.*operation)();
      return;
    }
    code = image.specifyFilePath(place);
    if (code != 0) return;
    // A path that the page gave the image meanwhile stays.
    struct PointBack {
      kit::tvxQAFImage& image;
      const std::string& path;
      const std::string& place;
      ~PointBack() {
        if (image.getFilePath() == place) (void)image.specifyFilePath(path);
      }
    } pointBack{image, *path, place};
    code = (image.*operation)();
  });
  return code;
}

// The request of a write whose arguments passed: the image, the MIME type to give it and the
// absolute path to write; else the failure to answer.
struct tvxImageArray::WriteRequest {
  std::shared_ptr<kit::tvxQAFImage> image;
  int mimeType = kit::MIMETYPE_UNKNOWN;
  std::string path;
  std::string_view failure;
};

// Checked as the action arrives, so that the write can ask for its turn in the file then: writes
// into one file are served in the order the page sent them. Whether the image has a file is asked
// again once the turn has come, since a write sent before may have given it one.
tvxImageArray::WriteRequest tvxImageArray::readWriteRequest(const host::Command& command) const {
  const host::Dictionary* argument = firstDictionary(*command);
  const std::string* filePath = argument ? stringEntry(*argument, "filePath") : nullptr;
  const std::string* imageID = argument ? stringEntry(*argument, "imageID") : nullptr;
  if (!filePath || !imageID) return {.failure = kParametersIncorrect};
  std::shared_ptr<kit::tvxQAFImage> image = getImageObjectWithID(*imageID);
  if (!image) return {.failure = kImageIdNotValid};
  if (image->getFilePath()) return {.failure = kAlreadyInFile};

  const std::optional<FileChoice> choice = chooseFile(image->imageMimeType(), *filePath);
  if (!choice) return {.failure = kExtensionDiffers};
  // A target that names something other than a file, a folder say, fails as the parameters do.
  const std::optional<std::string> absolute =
      absoluteImagePathFromRelative(*filePath + std::string(choice->suffix));
  if (!absolute || !platform::holdsFileOrNothing(*absolute))
    return {.failure = kParametersIncorrect};
  return {std::move(image), choice->mimeType, *absolute, {}};
}

// A write whose arguments fail is answered from a background block, as one that passes is; so is
// one whose check threw, which the block throws again to have it answered and logged.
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
  writeImageFile(std::move(request), command);
}

// Asks for its turn behind the path's other writers; once the turn has come, at once or as queued
// work, the write goes on in a background block, which holds the path while it waits to run and
// lets it go should it be dropped unrun. It then sets aside the file it would replace, so that the
// kit finds the path empty, and calls the kit. The specify code is answered when it failed, else
// the write's; the write runs whatever the specify answered. The old file comes back in place of
// whatever the kit left there whenever either call failed or threw. A file that cannot be set
// aside stays for the kit to write over: a kit that fails before it writes then leaves it as it
// was. The path is held until the answer has gone.
void tvxImageArray::writeImageFile(std::shared_ptr<WriteRequest> request,
                                   const host::Command& command) {
  const std::string path = request->path;
  tvxHelperMethods::runWhenPathFree(
      services_, path,
      [this, request, command](platform::PathHold hold) {
        auto held = std::make_shared<platform::PathHold>(std::move(hold));
        inBackground(command, "qafImageWriteToFile", kParametersIncorrect,
                     [this, request, command, held] { writeInTurn(*request, *held, command); });
      },
      failureAnswer(services_.logging(), delegate_, "qafImageWriteToFile", kParametersIncorrect,
                    command->callbackId));
}

void tvxImageArray::writeInTurn(const WriteRequest& request, platform::PathHold& hold,
                                const host::Command& command) {
  kit::tvxQAFImage& image = *request.image;
  if (image.getFilePath()) return sendFailureText(delegate_, kAlreadyInFile, command->callbackId);
  image.setImageMimeType(request.mimeType);
  kit::tvxError& errors = services_.environment().errors();
  tvxPGLoggingInternal& logging = services_.logging();
  hold.setAside();
  const int specified = image.specifyFilePath(hold.path());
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
  if (code == 0) {
    hold.keepNewFile();
  } else {
    hold.restoreOldFile();
  }
  sendCodeAnswer(delegate_, errors, code, command->callbackId);
  hold.release();
}

void tvxImageArray::answerKitCode(const host::Command& command, std::string_view action,
                                  int (kit::tvxQAFImage::*operation)(), const char* logText,
                                  bool onTheImagesOwnFile) {
  inBackground(command, action, kParametersIncorrect,
               [this, command, operation, logText, onTheImagesOwnFile] {
                 const std::shared_ptr<kit::tvxQAFImage> image = namedImage(command);
                 if (!image) return;
                 const int code =
                     onTheImagesOwnFile ? onOwnFile(*image, operation) : ((*image).*operation)();
                 kit::tvxError& errors = services_.environment().errors();
                 services_.logging().logLazily([&] {
                   return std::string(logText) + std::to_string(code) + ", " +
                          platform::description(
                              tvxError2Dictionary::getDictionaryFromErrorCode(errors, code));
                 });
                 sendCodeAnswer(delegate_, errors, code, command->callbackId);
               });
}

void tvxImageArray::imageReadFromFile(const host::Command& command) {
  answerKitCode(command, "qafImageReadFromFile", &kit::tvxQAFImage::imageReadFromFile,
                "Image read from file error code and error string is ", true);
}

void tvxImageArray::clearImageBitMap(const host::Command& command) {
  answerKitCode(command, "qafClearimageBitMap", &kit::tvxQAFImage::clearImageBitmap,
                "Clear image bit map error code and error string is ", false);
}

void tvxImageArray::deleteImageFromDisk(const host::Command& command) {
  answerKitCode(command, "qafDeleteFileFromDisk", &kit::tvxQAFImage::deleteFile,
                "Delete file error code and error string is ", true);
}

void tvxImageArray::getImageSize(const host::Command& command) {
  inBackground(command, "qafGetImageSize", kParametersIncorrect, [this, command] {
    const std::shared_ptr<kit::tvxQAFImage> image = namedImage(command);
    if (image)
      delegate_.success(onOwnFile(*image, &kit::tvxQAFImage::getImageSize), command->callbackId);
  });
}

}  // namespace webshell::bridge
