// The older plugin's image processor, its options and results, and the current image as data.
#include <algorithm>
#include <span>

#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/compact/scanwell_options.h"
#include "webshellplugin/bridge/compact/scanwell_plugin.h"
#include "webshellplugin/kit/enums.h"
#include "webshellplugin/platform/base64.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::bridge {

namespace {

// Used when the page gives no JPEG quality for processed images and when the stored compression
// quality is 0.
constexpr int kDefaultQuality = 75;
// Base64 of three zero bytes: the answer when the image wrote nothing.
constexpr std::string_view kNoImageData = "AAAA";

// "desiredColorMode" to the kit's output bits per pixel; other modes keep the profile's.
std::optional<int> bitDepthOfColorMode(int mode) {
  // The sign matters for 1: mode -1 gives 1 bit per pixel while mode 1 gives 8. Modes 2 and -2
  // both give 24.
  switch (mode) {
    case 0:
    case -1:
      return 1;
    case 1:
      return 8;
    case 2:
    case -2:
      return 24;
    default:
      return std::nullopt;
  }
}

}  // namespace

void TVXScanwellPlugin::makeImageProcessor() {
  // The kit's processor part is initialised before a processor is asked for. The delegate is a
  // weak pointer, since the plugin owns the processor and a strong one would keep both alive.
  kit_.initializeImageProcessor();
  imageProcessor_ = kit_.newImageProcessor();
  imageProcessor_->setDelegate(weak_from_this());
}

void TVXScanwellPlugin::createImageProcessor(const host::Command& command) {
  log("createImageProcessor");
  // A repeated create keeps the processor, applies the new options and answers the same id.
  if (!imageProcessor_) makeImageProcessor();
  applyProcessorOptions(scanwell::optionsOf(*command));
  send(scanwell::ok(host::Dictionary{{"id", "id:ip"}}), command->callbackId);
}

void TVXScanwellPlugin::imageProcessor_setOptions(const host::Command& command) {
  log("imageProcessor_setOptions");
  applyProcessorOptions(scanwell::optionsOf(*command));
  send(scanwell::ok(), command->callbackId);
}

// An operations string of its own replaces the basic options whole.
void TVXScanwellPlugin::applyProcessorOptions(const host::Dictionary& options) {
  const host::Dictionary* advanced = scanwell::section(options, "AdvancedOptions");
  const std::string* operations = advanced ? stringEntry(*advanced, "advancedSettings") : nullptr;
  // A non-empty text ends the method here, so the stored compression quality and the processor's
  // JPEG quality keep their earlier values.
  if (operations && !operations->empty()) {
    auto profile = kit_.newImagePerfectionProfile();
    profile->ipOperations = *operations;
    if (imageProcessor_) imageProcessor_->setImagePerfectionProfile(std::move(profile));
    return;
  }
  static const host::Dictionary kNoBasicOptions;
  const host::Dictionary* given = scanwell::section(options, "BasicOptions");
  const host::Dictionary& basic = given ? *given : kNoBasicOptions;

  // A call that leaves this out sets it back to 0, which the base64 answer later turns into 75.
  compressionQuality_ = scanwell::integerOption(basic, "compressionQuality").value_or(0);
  auto profile = kit_.newBasicSettingsProfile();
  // These three flags touch the profile only when given; a missing one keeps the value of the new
  // profile.
  if (auto crop = scanwell::flagOption(basic, "enableCrop")) profile->doCrop = *crop ? 1 : 0;
  if (auto deskew = scanwell::flagOption(basic, "enableDeskew")) profile->doDeskew = *deskew;
  if (auto rotate = scanwell::flagOption(basic, "enableRotate"))
    profile->doRotate = *rotate ? kit::ROTATE_AUTO : kit::ROTATE_NONE;
  // A missing mode counts as 0 and so asks for 1 bit per pixel; only an unlisted mode, such as 5,
  // leaves the profile's depth alone.
  const int colorMode = scanwell::integerOption(basic, "desiredColorMode").value_or(0);
  if (auto depth = bitDepthOfColorMode(colorMode)) profile->outputBitDepth = *depth;
  profile->outputDPI = scanwell::integerOption(basic, "desiredResolution").value_or(0);
  const host::Value* longEdge = presentEntry(basic, "longEdgeLength");
  const host::Value* shortEdge = presentEntry(basic, "shortEdgeLength");
  // One edge alone is ignored; the profile gets both lengths or neither.
  if (longEdge && shortEdge) {
    profile->inputDocLongEdge = platform::floatValue(*longEdge);
    profile->inputDocShortEdge = platform::floatValue(*shortEdge);
  }
  if (imageProcessor_) {
    imageProcessor_->setProcessedImageJpegQuality(
        scanwell::integerOption(basic, "processedImageQuality").value_or(kDefaultQuality));
    imageProcessor_->setBasicSettingsProfile(std::move(profile));
  }
}

void TVXScanwellPlugin::imageProcessor_processImage(const host::Command& command) {
  log("imageProcessor_processImage");
  // The keep-open result goes first because the kit may deliver imageOut before processImage
  // returns, and that answer must follow it.
  send(scanwell::keptOpen(), command->callbackId);
  if (!imageProcessor_) return;
  showSpinner();
  startAnswering(imageProcessCallbackId_, command, [&] {
    const int code = imageProcessor_->processImage(image_.get().value_or(nullptr));
    logLazily([&] { return "processImage returned " + std::to_string(code); });
    return code;
  });
}

// A failed processing answers its code and keeps the current image.
void TVXScanwellPlugin::imageOut(int status, const std::string& message,
                                 std::shared_ptr<kit::tvxQAFImage> outputImage) {
  logLazily([&] {
    return "Image processed with status " + std::to_string(status) + " (error: " + message;
  });
  const std::optional<std::string> callbackId = imageProcessCallbackId_.get();
  if (status != 0) {
    send(failure(status), callbackId);
    return;
  }
  // The new image is stored before the answer goes out, so an action the page sends on hearing it
  // works on this image.
  image_.set(outputImage);
  send(scanwell::ok(scanwell::imageResult("ProcessResult", outputImage)), callbackId);
}

void TVXScanwellPlugin::image_getBase64ImageData(const host::Command& command) {
  log("Getting base64 data");
  if (compressionQuality_ == 0) compressionQuality_ = kDefaultQuality;
  std::string text;
  int written = 0;
  if (const std::shared_ptr<kit::tvxQAFImage> image = image_.get().value_or(nullptr)) {
    // The type and quality are set on the current image itself, not on a copy.
    image->setImageMimeType(kit::MIMETYPE_TIFF);
    image->setJpegQuality(compressionQuality_);
    written = image->imageWriteToFileBuffer();
    const std::vector<std::uint8_t> buffer = image->getImageFileBuffer();
    // The reported size is held between 0 and the buffer's length so that the span cannot run past
    // the data: 500 reported for 300 bytes encodes 300, and -1 encodes none, which leads to the
    // fallback text below.
    const std::size_t size = static_cast<std::size_t>(std::clamp<std::int64_t>(
        image->imageFileBufferSize(), 0, static_cast<std::int64_t>(buffer.size())));
    text = platform::base64Encode(std::span(buffer.data(), size));
  }
  logLazily(
      [&] { return "Image written to memory buffer with result " + std::to_string(written); });
  if (text.empty()) text = kNoImageData;
  send(scanwell::ok(host::Dictionary{{"imageData", std::move(text)}, {"mimeType", "image/tiff"}}),
       command->callbackId);
}

}  // namespace webshell::bridge
