// The store's file actions: writing an image to a file under Documents, and the kit's own
// read, clear, delete and size operations on a stored image.
#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/coercions.h"
#include "webshellplugin/platform/files.h"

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

void tvxImageArray::imageWriteToFile(const host::Command& command) {
  inBackground(command, "qafImageWriteToFile", kParametersIncorrect, [this, command] {
    const host::Dictionary* argument = firstDictionary(*command);
    const std::string* filePath = argument ? stringEntry(*argument, "filePath") : nullptr;
    const std::string* imageID = argument ? stringEntry(*argument, "imageID") : nullptr;
    if (!filePath || !imageID)
      return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
    const std::shared_ptr<kit::tvxQAFImage> image = getImageObjectWithID(*imageID);
    if (!image) return sendFailureText(delegate_, kImageIdNotValid, command->callbackId);
    if (image->getFilePath())
      return sendFailureText(delegate_, kAlreadyInFile, command->callbackId);

    const std::optional<FileChoice> choice = chooseFile(image->imageMimeType(), *filePath);
    if (!choice) return sendFailureText(delegate_, kExtensionDiffers, command->callbackId);
    // A target that names something other than a file, a folder say, fails as the parameters do.
    const std::optional<std::string> absolute =
        absoluteImagePathFromRelative(*filePath + std::string(choice->suffix));
    if (!absolute || !platform::holdsFileOrNothing(*absolute))
      return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
    image->setImageMimeType(choice->mimeType);
    writeImageFile(image, *absolute, command);
  });
}

// Waits its turn behind the path's other writers, as queued work, then sets aside the file it
// would replace, so that the kit finds the path empty, and calls the kit. The specify code is
// answered when it failed, else the write's; the write runs whatever the specify answered. The
// old file comes back in place of whatever the kit left there whenever either call failed or
// threw. A file that cannot be set aside stays for the kit to write over: a kit that fails before
// it writes then leaves it as it was. The path is held until the answer has gone.
void tvxImageArray::writeImageFile(std::shared_ptr<kit::tvxQAFImage> image,
                                   const std::string& absolutePath, const host::Command& command) {
  tvxHelperMethods::runWhenPathFree(
      services_, absolutePath,
      [this, image, command](platform::PathHold hold) {
        kit::tvxError& errors = services_.environment().errors();
        tvxPGLoggingInternal& logging = services_.logging();
        hold.setAside();
        const int specified = image->specifyFilePath(hold.path());
        logging.logLazily([&] {
          return "Specify file path error code and error string is " + std::to_string(specified) +
                 ", " + errors.findErrMsg(specified);
        });
        const int written = image->imageWriteToFile();
        logging.logLazily([&] {
          return "Image write to file error code and error string is " + std::to_string(written) +
                 ", " + errors.findErrMsg(written);
        });
        const int code = specified != 0 ? specified : written;
        if (code == 0) {
          hold.keepNewFile();
        } else {
          hold.restoreOldFile();
        }
        sendCodeAnswer(delegate_, errors, code, command->callbackId);
      },
      failureAnswer(services_.logging(), delegate_, "qafImageWriteToFile", kParametersIncorrect,
                    command->callbackId));
}

void tvxImageArray::answerKitCode(const host::Command& command, std::string_view action,
                                  int (kit::tvxQAFImage::*operation)(), const char* logText) {
  inBackground(command, action, kParametersIncorrect, [this, command, operation, logText] {
    const std::shared_ptr<kit::tvxQAFImage> image = namedImage(command);
    if (!image) return;
    const int code = ((*image).*operation)();
    kit::tvxError& errors = services_.environment().errors();
    services_.logging().logLazily([&] {
      return std::string(logText) + std::to_string(code) + ", " +
             platform::description(tvxError2Dictionary::getDictionaryFromErrorCode(errors, code));
    });
    sendCodeAnswer(delegate_, errors, code, command->callbackId);
  });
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
  answerKitCode(command, "qafDeleteFileFromDisk", &kit::tvxQAFImage::deleteFile,
                "Delete file error code and error string is ");
}

void tvxImageArray::getImageSize(const host::Command& command) {
  inBackground(command, "qafGetImageSize", kParametersIncorrect, [this, command] {
    const std::shared_ptr<kit::tvxQAFImage> image = namedImage(command);
    if (image) delegate_.success(image->getImageSize(), command->callbackId);
  });
}

}  // namespace webshell::bridge
