// The older plugin's camera view: its document capture experience and criteria, the flash switch
// over it, its options and the pictures it delivers.
#include <algorithm>

#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/compact/control_layout.h"
#include "webshellplugin/bridge/compact/scanwell_options.h"
#include "webshellplugin/bridge/compact/scanwell_plugin.h"

namespace webshell::bridge {

namespace {

// The flash switch: 165 by 40 points, centred on the layout, its bottom 10 points above the
// camera view's.
constexpr double kFlashSwitchWidth = 165;
constexpr double kFlashSwitchHeight = 40;
constexpr double kFlashSwitchMargin = 10;

// The switch's segments, in order, and the kit's flash value each selects.
constexpr std::string_view kFlashSegments[] = {"Auto", "On", "Off"};
constexpr kit::FlashMode kFlashOfSegment[] = {kit::FlashMode::Auto, kit::FlashMode::On,
                                              kit::FlashMode::Off};

}  // namespace

void TVXScanwellPlugin::createImageCaptureControl(const host::Command& command) {
  log("Creating image capture control");
  if (!imageProcessor_) makeImageProcessor();
  if (captureControl_) {
    log("Capture control already exists, deallocating");
    captureControl_->removeFromSuperview();
    captureControl_->setDelegate({});
    captureControl_.reset();
  }
  if (flashControl_) {
    flashControl_->removeFromSuperview();
    flashControl_.reset();
  }
  const host::Dictionary& options = scanwell::optionsOf(*command);
  platform::Rect frame = scrollView()->bounds();
  const platform::Rect layout = ControlLayout::parseLayout(scanwell::section(options, "Layout"));
  if (ControlLayout::isGiven(layout)) frame = layout;

  kit_.initializeImageCaptureControl();
  captureControl_ = kit_.newImageCaptureControl();
  captureControl_->setFrame(frame);
  captureControl_->setDelegate(weak_from_this());
  documentCaptureCriteria_ = kit_.newDocumentCaptureCriteria();
  documentCaptureExperience_ =
      kit_.newDocumentCaptureExperience(captureControl_, documentCaptureCriteria_);

  flashControl_ = std::make_shared<platform::SegmentedControl>(
      std::vector<std::string>(std::begin(kFlashSegments), std::end(kFlashSegments)));
  flashControl_->setSelectedSegmentIndex(0);
  flashControl_->onValueChanged([plugin = weak_from_this()](int selected) {
    if (auto self = plugin.lock()) self->flashControl(selected);
  });

  applyCaptureOptions(options);
  scrollView()->addSubview(captureControl_);
  scrollView()->addSubview(flashControl_);
  send(scanwell::ok(host::Dictionary{{"id", "id:rev"}}), command->callbackId);
}

void TVXScanwellPlugin::imageCapture_setOptions(const host::Command& command) {
  log("imageCapture_setOptions");
  applyCaptureOptions(scanwell::optionsOf(*command));
  send(scanwell::ok(), command->callbackId);
}

void TVXScanwellPlugin::applyCaptureOptions(const host::Dictionary& options) {
  if (const host::Dictionary* layoutOptions = scanwell::section(options, "Layout")) {
    const platform::Rect layout = ControlLayout::parseLayout(layoutOptions);
    if (ControlLayout::isGiven(layout)) {
      if (captureControl_) captureControl_->setFrame(layout);
      if (flashControl_) {
        flashControl_->setFrame({layout.x + layout.width * 0.5 - kFlashSwitchWidth / 2, layout.y,
                                 kFlashSwitchWidth, kFlashSwitchHeight});
      }
    }
    if (const std::optional<bool> visible = scanwell::flagOption(*layoutOptions, "visible")) {
      if (captureControl_) captureControl_->setHidden(!*visible);
      if (flashControl_) flashControl_->setHidden(!*visible);
    }
  }
  if (const host::Dictionary* leveling = scanwell::section(options, "LevelingOptions"))
    applyLevelingOptions(*leveling);
  if (const host::Dictionary* capture = scanwell::section(options, "CaptureOptions"))
    applyCaptureSettings(*capture);
  if (const host::Dictionary* frame = scanwell::section(options, "FrameOptions"))
    applyFrameOptions(*frame);

  // On every call, so that the switch follows the camera view.
  if (flashControl_ && captureControl_) {
    const platform::Rect control = captureControl_->frame();
    platform::Rect flash = flashControl_->frame();
    flash.y = control.y + control.height - flash.height - kFlashSwitchMargin;
    flashControl_->setFrame(flash);
  }
  if (documentCaptureExperience_)
    documentCaptureExperience_->setDocumentCriteria(documentCaptureCriteria_);
}

void TVXScanwellPlugin::applyLevelingOptions(const host::Dictionary& leveling) {
  if (documentCaptureCriteria_) {
    kit::tvxQAJDocumentCaptureExperienceCriteriaHolder& criteria = *documentCaptureCriteria_;
    if (auto pitch = scanwell::integerOption(leveling, "levelThresholdPitch"))
      criteria.pitchThreshold = *pitch;
    if (auto roll = scanwell::integerOption(leveling, "levelThresholdRoll"))
      criteria.rollThreshold = *roll;
  }
  if (captureControl_) {
    if (auto pitch = scanwell::integerOption(leveling, "deviceDeclinationPitch"))
      captureControl_->setDeviceDeclinationPitch(*pitch);
    if (auto roll = scanwell::integerOption(leveling, "deviceDeclinationRoll"))
      captureControl_->setDeviceDeclinationRoll(*roll);
  }
  if (documentCaptureCriteria_) {
    if (auto delay = scanwell::integerOption(leveling, "stabilityDelay"))
      documentCaptureCriteria_->stabilityThreshold = *delay;
  }
}

void TVXScanwellPlugin::applyCaptureSettings(const host::Dictionary& capture) {
  if (auto mode = scanwell::integerOption(capture, "FlashMode")) {
    const bool known = *mode == static_cast<int>(kit::FlashMode::On) ||
                       *mode == static_cast<int>(kit::FlashMode::Off) ||
                       *mode == static_cast<int>(kit::FlashMode::Auto);
    if (known && captureControl_) captureControl_->setFlash(*mode);
  }
  if (auto threshold = scanwell::integerOption(capture, "zoomAxisThreshold")) {
    if (documentCaptureCriteria_) {
      documentCaptureCriteria_->documentDetectionSettings.longAxisThreshold = *threshold;
      documentCaptureCriteria_->documentDetectionSettings.shortAxisThreshold = *threshold;
    }
  }
}

void TVXScanwellPlugin::applyFrameOptions(const host::Dictionary& frame) {
  if (scanwell::flagOption(frame, "enabled") != true) return;
  const std::optional<int> width = scanwell::integerOption(frame, "width");
  const std::optional<int> height = scanwell::integerOption(frame, "height");
  if (width && height && *width > 0 && *height > 0 && documentCaptureCriteria_) {
    const float smaller = static_cast<float>(std::min(*width, *height));
    const float larger = static_cast<float>(std::max(*width, *height));
    documentCaptureCriteria_->documentDetectionSettings.detection.targetFrameAspectRatio =
        smaller / larger;
  }
  if (const host::Value* border = presentEntry(frame, "borderColor")) {
    // A text that does not scan, or no text, leaves the frame without a colour: nothing drawn.
    const std::optional<platform::Color> color =
        border->isString() ? colorFromHexString(*border->asString()) : std::nullopt;
    if (documentCaptureExperience_)
      documentCaptureExperience_->guidanceFrameColor = color.value_or(platform::Color::clear());
  }
}

void TVXScanwellPlugin::flashControl(int selectedSegment) {
  if (selectedSegment < 0 || selectedSegment >= static_cast<int>(std::size(kFlashOfSegment)))
    return;
  if (captureControl_)
    captureControl_->setFlash(static_cast<int>(kFlashOfSegment[selectedSegment]));
}

void TVXScanwellPlugin::imageCapture_takePhoto(const host::Command& command) {
  log("imageCapture_takePhoto");
  scanwell::keepCallback(takePhotoCallbackId_, *command);
  if (documentCaptureExperience_) documentCaptureExperience_->takePicture();
}

void TVXScanwellPlugin::imageCapture_startContinuousCapture(const host::Command& command) {
  log("imageCapture_startContinuousCapture");
  image_.clear();
  scanwell::keepCallback(takePhotoCallbackId_, *command);
  if (documentCaptureExperience_) documentCaptureExperience_->takePictureContinually();
}

// Pictures that still arrive answer this command's callback.
void TVXScanwellPlugin::imageCapture_stopContinuousCapture(const host::Command& command) {
  log("imageCapture_stopContinuousCapture");
  scanwell::keepCallback(takePhotoCallbackId_, *command);
  if (documentCaptureExperience_) documentCaptureExperience_->stopCapture();
}

void TVXScanwellPlugin::imageCaptured(std::shared_ptr<kit::tvxQAFImage> image) {
  log("imageCaptureControl:imageCaptured:");
  takeCapturedImage(std::move(image));
}

void TVXScanwellPlugin::imageCapturedEvent(const kit::tvxQAJImageCapturedEvent& event) {
  if (!event.primaryImage) return;
  log("imageCaptureControl:imageCaptured:");
  takeCapturedImage(event.primaryImage);
}

// On the kit's thread: the picture becomes the current image at once; the spinner and the
// result wait for the main queue, and the result names this picture, whatever came since. A reset
// in between took the camera view off the page, and the spinner stays off with it.
void TVXScanwellPlugin::takeCapturedImage(std::shared_ptr<kit::tvxQAFImage> image) {
  image_.set(image);
  kit_.platform().mainQueue().async([plugin = weak_from_this(), image = std::move(image)] {
    const std::shared_ptr<TVXScanwellPlugin> self = plugin.lock();
    if (!self) return;
    if (self->captureControl_) self->showSpinner();
    if (const std::optional<std::string> callbackId = self->takePhotoCallbackId_.get()) {
      self->send(scanwell::kept(scanwell::ok(scanwell::imageResult("CaptureResult", image))),
                 callbackId);
    }
  });
}

}  // namespace webshell::bridge
