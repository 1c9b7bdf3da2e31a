// The store's imports and exports: base64 texts, encoded bytes, files and photo-library URLs.
#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/base64.h"
#include "webshellplugin/platform/files.h"

namespace webshell::bridge {

namespace {

constexpr std::string_view kUnableToGenerate =
    "Unable to generate qafImage as file url is invalid.";
constexpr double kStrongestJpegCompression = 0;

// The text is longer than the prefix and begins with it in any case.
bool hasSchemePrefix(std::string_view text, std::string_view prefix) {
  return text.size() > prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::optional<platform::PlatformImage> loadOwnFile(platform::ImageCodec& codec,
                                                   const std::optional<std::string>& path) {
  return path ? codec.loadFile(*path) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> readOwnFile(const std::string& path) {
  return platform::readWholeFile(path);
}

}  // namespace

void tvxImageArray::importPicture(const host::Command& command,
                                  std::optional<platform::PlatformImage> picture,
                                  std::string_view failure) {
  if (!picture || picture->empty()) return sendFailureText(delegate_, failure, command->callbackId);
  sendImageId(command, services_.environment().newImageWithImage(std::move(*picture)));
}

void tvxImageArray::getImageFromBase64String(const host::Command& command) {
  inImageOrder({}, command, "qafGetImageFromBase64", kParametersIncorrect, [this, command] {
    const std::string* text = firstString(*command);
    if (!text) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
    std::optional<platform::PlatformImage> picture;
    if (const auto bytes = platform::base64Decode(*text)) {
      picture = services_.platform().codec().decode(bytes->data(), bytes->size());
    }
    importPicture(command, std::move(picture), kParametersIncorrect);
  });
}

void tvxImageArray::image_getBase64ImageData(const host::Command& command) {
  inImageOrder(
      namedImageIDs(command), command, "qafGetImageToBase64", kParametersIncorrect,
      [this, command] {
        const std::shared_ptr<kit::tvxQAFImage> image = namedImage(command);
        if (!image) return;
        platform::ImageCodec& codec = services_.platform().codec();
        std::optional<platform::PlatformImage> picture = image->getImageBitmap();
        if (!picture) picture = loadOwnFile(codec, image->getFilePath());
        std::string text;
        if (picture && !picture->empty()) {
          text = platform::base64Encode(codec.encodeJpeg(*picture, kStrongestJpegCompression));
        }
        delegate_.success(std::move(text), command->callbackId);
      });
}

void tvxImageArray::getImageAsBlob(const host::Command& command) {
  inImageOrder(
      namedImageIDs(command), command, "qafGetImageAsBlob", kParametersIncorrect, [this, command] {
        const std::shared_ptr<kit::tvxQAFImage> image = namedImage(command);
        if (!image) return;
        std::optional<std::vector<std::uint8_t>> bytes;
        const int representation = image->imageRepresentation();
        if (representation == kit::IMAGE_REP_FILE || representation == kit::IMAGE_REP_BOTH) {
          if (const std::optional<std::string> path = image->getFilePath())
            bytes = readOwnFile(*path);
        }
        if (!bytes) {
          if (image->imageMimeType() == kit::MIMETYPE_UNKNOWN)
            image->setImageMimeType(kit::MIMETYPE_TIFF);
          const int code = image->imageWriteToFileBuffer();
          tvxPGLoggingInternal& logging = services_.logging();
          logging.logLazily([&] {
            return "Write To file status code " + std::to_string(code) + " and error is " +
                   services_.environment().errors().findErrMsg(code);
          });
          bytes = image->getImageFileBuffer();
          image->clearFileBuffer();
          refreshFinished(image);
          if (code != 0) {
            return sendCodeAnswer(delegate_, services_.environment().errors(), code,
                                  command->callbackId);
          }
        }
        services_.logging().logLazily(
            [&] { return "final image data length is " + std::to_string(bytes->size()); });
        delegate_.success(host::Bytes(std::move(*bytes)), command->callbackId);
      });
}

void tvxImageArray::getImageFromFile(const host::Command& command) {
  inImageOrder({}, command, "qafGetImageFromFilePath", kUnableToGenerate, [this, command] {
    const std::string* text = firstString(*command);
    if (!text) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
    platform::Platform& platform = services_.platform();

    if (hasSchemePrefix(*text, "file://")) {
      // Everything after the first "/var" lies under the folder that "/private/var" names, and
      // must stay there once resolved.
      const std::size_t var = text->find("/var");
      if (var == std::string::npos)
        return sendFailureText(delegate_, kUnableToGenerate, command->callbackId);
      std::optional<std::string> path = platform::resolvedInside(
          platform.paths().privateVarPath(text->substr(var + 4)), platform.paths().privateVar());
      // The plugin's private folder, which may lie there, is no page's.
      if (path && platform::leadsIntoPrivateFolder(*path, platform.paths().temporary()))
        path.reset();
      return importPicture(command, loadOwnFile(platform.codec(), path), kUnableToGenerate);
    }

    if (hasSchemePrefix(*text, "assets-library://")) {
      const std::weak_ptr<tvxImageArray> store = weak_from_this();
      platform.photoLibrary().assetForUrl(
          *text,
          visiting(services_.presence(),
                   [store, command](platform::PlatformImage picture) {
                     if (auto self = store.lock())
                       self->importPicture(command, std::move(picture), kUnableToGenerate);
                   }),
          visiting(services_.presence(), [store, command](std::string description) {
            auto self = store.lock();
            if (!self) return;
            self->services_.logging().logLazily(
                [&] { return "booya, cant get image - " + description; });
            sendFailureText(self->delegate_, kUnableToGenerate, command->callbackId);
          }));
      return;
    }

    importPicture(command, loadOwnFile(platform.codec(), absoluteImagePathFromRelative(*text)),
                  kUnableToGenerate);
  });
}

}  // namespace webshell::bridge
