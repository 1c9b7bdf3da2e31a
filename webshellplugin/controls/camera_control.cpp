/*
 * Drives one capture view for the page and offers the actions it does not know to its listeners,
 * the experiences and the extraction agent. The view's callbacks bypass this class: events_
 * becomes the view's delegate when the view is attached and answers the page itself. Showing,
 * removing and reading the options run in main-queue blocks that look up camera_ when they run,
 * while forced captures and setters act at once. A removal empties camera_ and the next use makes
 * a new view, to which earlier options are not carried over.
 */
#include "webshellplugin/controls/camera_control.h"

#include <cctype>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::controls {

namespace {

constexpr bridge::Method<CameraControl> kMethods[] = {
    {"getCaptureControlID", &CameraControl::getCaptureControlID},
    {"forceTakePicture", &CameraControl::forceTakePicture},
    {"forceTakePictureFocusAgain", &CameraControl::forceTakePictureFocusAgain},
    {"addCameraView", &CameraControl::addCameraView},
    {"removeCameraView", &CameraControl::removeCameraView},
    {"setImageCaptureOptions", &CameraControl::setImageCaptureOptions},
    {"getImageCaptureOptions", &CameraControl::getImageCaptureOptions},
    {"setImageResolution", &CameraControl::setImageResolution},
    {"setFocusArea", &CameraControl::setFocusArea},
    {"getMaxFocusArea", &CameraControl::getMaxFocusArea},
    {"setCameraType", &CameraControl::setCameraType},
};

// IDs the page binds experiences with: 1 to 9999, so that a draw is never taken for "not drawn".
constexpr std::uint32_t kCaptureControlIDCount = 9999;

// One row of a table read both ways: flashFromText goes from word to mode, flashText from number
// to word.
struct FlashName {
  std::string_view name;
  kit::FlashMode mode;
};
// Any other word sets automatic; automatic torch is the answer for values beyond the table.
constexpr FlashName kFlashNames[] = {{"ON", kit::FlashMode::On},
                                     {"OFF", kit::FlashMode::Off},
                                     {"AUTO", kit::FlashMode::Auto},
                                     {"TORCH", kit::FlashMode::Torch},
                                     {"AUTOTORCH", kit::FlashMode::AutoTorch}};

// The text is taken by value because it is upper-cased in place, so "torch" and "Torch" both find
// TORCH.
kit::FlashMode flashFromText(std::string text) {
  // toupper is undefined for negative values other than EOF, which a plain char can hold for
  // non-ASCII bytes, hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const FlashName& flash : kFlashNames) {
    // The AUTO row may be passed over, because the final return gives the same mode for it as for
    // an unknown word.
    if (flash.name == text && flash.mode != kit::FlashMode::Auto) return flash.mode;
  }
  return kit::FlashMode::Auto;
}

std::string_view flashText(int flash) {
  for (const FlashName& name : kFlashNames) {
    // AUTOTORCH is left to the final return, which also takes numbers that no row has.
    if (static_cast<int>(name.mode) == flash && name.mode != kit::FlashMode::AutoTorch)
      return name.name;
  }
  return "AUTOTORCH";
}

}  // namespace

// Members are built in the order the class declares them, so experiences_ exists by the time
// agent_ is given it. Declaring agent_ earlier would hand over an object not yet constructed.
CameraControl::CameraControl(bridge::Services& services)
    : ControlBase(services),
      events_(std::make_shared<CaptureEvents>(services)),
      agent_(std::make_shared<QuickExtractionAgent>(*this, experiences_)) {}

void CameraControl::setDelegate(bridge::tvxPluginProtocol* delegate) {
  ControlBase::setDelegate(delegate);
  // events_ sends its own answers to the page, so it needs the same delegate as this control;
  // changing only one would split the answers between two.
  events_->setDelegate(delegate);
}

bool CameraControl::perform(std::string_view method, const host::Command& command) {
  // The first handler to return true ends the search. A name known to two of them reaches only the
  // earlier one, with this class's own table in front.
  return bridge::performFrom<CameraControl>(*this, kMethods, method, command) ||
         events_->perform(method, command) || experiences_.perform(method, command) ||
         agent_->perform(method, command);
}

const std::shared_ptr<kit::tvxQAJImageCaptureControl>& CameraControl::cameraView() {
  // A view made here by a setter or a forced capture has not yet been given events_ as its
  // delegate; that happens when showCameraView attaches it.
  if (!camera_) camera_ = services_.environment().newImageCaptureControl();
  return camera_;
}

void CameraControl::log(const std::string& line) { services_.logging().log(line); }

void CameraControl::answerCodeZero(const host::Command& command) {
  bridge::sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void CameraControl::answerCodeZeroLater(const host::Command& command) {
  // Queued behind the blocks already waiting on the main queue, so the page hears this answer
  // after theirs.
  services_.platform().mainQueue().async([this, command] { answerCodeZero(command); });
}

void CameraControl::getCaptureControlID(const host::Command& command) {
  // Zero means that no ID was drawn yet. The first request draws one and later requests repeat it,
  // so whatever the page bound with it stays valid; captureControlID() gives 0 until then.
  if (captureControlID_ == 0) {
    // The added 1 keeps zero out of the range: a draw of 0 becomes ID 1 and a draw of 9998 becomes
    // 9999.
    captureControlID_ = static_cast<std::int32_t>(
        1 + services_.platform().random().uniform(kCaptureControlIDCount));
  }
  services_.platform().mainQueue().async([this, command, id = captureControlID_] {
    delegate_.success(host::Value(id), command->callbackId);
  });
}

void CameraControl::forceTakePicture(const host::Command& command) {
  log("force capture called");
  const int code = cameraView()->forceTakePicture();
  bridge::sendCodeAnswer(delegate_, services_.environment().errors(), code, command->callbackId);
}

void CameraControl::forceTakePictureFocusAgain(const host::Command& command) {
  const host::Dictionary* options = bridge::firstDictionary(*command);
  if (!options) {
    bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
    return;
  }
  const host::Value* focusAgain = bridge::presentEntry(*options, "focusAgain");
  log("force capture With Focus called");
  // A missing focusAgain entry means false, whereas a missing dictionary was refused above.
  const int code = cameraView()->forceTakePicture(focusAgain && platform::boolValue(*focusAgain));
  bridge::sendCodeAnswer(delegate_, services_.environment().errors(), code, command->callbackId);
}

void CameraControl::addCameraView(const host::Command& command) {
  // The reason goes to the initialization-failed listener held by events_; this command's own
  // callback gets no answer.
  if (!isCameraAccessible()) {
    events_->cameraInitializationFailed();
    return;
  }
  const host::Dictionary* layout = bridge::firstDictionary(*command);
  if (!layout) {
    bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
    return;
  }
  log("Add Camera View");
  // Frame and visibility are turned into plain values here, so the block does not depend on
  // pointers into the arguments. A frame that could not be read is refused in the block.
  const std::optional<platform::Rect> frame = readLayout(*layout);
  const host::Value* visibility = bridge::presentEntry(*layout, "visibility");
  const bool visible = visibility && platform::boolValue(*visibility);
  services_.platform().mainQueue().async([this, command, frame, visible, webView = pluginWebView_] {
    if (!frame) {
      bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
      return;
    }
    showCameraView(visible, *frame, webView);
    answerCodeZero(command);
  });
}

// The view that the page sees now, made fresh when a removal released the last one; a view
// already over the page keeps its frame.
void CameraControl::showCameraView(bool visible, platform::Rect frame,
                                   const std::shared_ptr<platform::WebView>& webView) {
  const std::shared_ptr<kit::tvxQAJImageCaptureControl>& camera = cameraView();
  if (!visible) {
    // A view hidden before it was ever shown stays detached; a later show attaches it.
    camera->setHidden(true);
    return;
  }
  // With no web view there is nothing to attach to, and addCameraView still answers code zero
  // after this return.
  if (!webView) return;
  // Set up once per attachment, with frame, colour and delegate in place before the view joins the
  // page, so it is complete when it appears and its first events find events_.
  if (!camera->isDescendantOfView(*webView)) {
    services_.environment().initializeImageCaptureControl();
    camera->setFrame(frame);
    camera->setBackgroundColor(platform::Color::rgba(0, 0, 0, 1));
    camera->setDelegate(events_);
    webView->addSubview(camera);
  }
  // Done for an attached view as well, since other views may have been put over it since.
  webView->bringSubviewToFront(camera);
  camera->setHidden(false);
}

void CameraControl::removeCameraView(const host::Command& command) {
  // The experiences let go at once, before the block that drops the camera view is even queued.
  experiences_.releaseForCameraRemoval();
  services_.platform().mainQueue().async([this] {
    // Having no view is not an error here: the page gets code zero either way, unlike a barcode
    // view's removal.
    if (!camera_) return;
    camera_->removeFromSuperview();
    camera_->setDelegate({});
    camera_.reset();
  });
  // Sent without waiting for the block above, so the view may still be on the page when the answer
  // arrives.
  answerCodeZero(command);
}

void CameraControl::setImageCaptureOptions(const host::Command& command) {
  const host::Dictionary* options = bridge::firstDictionary(*command);
  if (!options) {
    bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
    return;
  }
  services_.logging().logLazily([&] {
    return "Set Image Capture Options is " +
           platform::description(*bridge::firstArgument(*command));
  });
  // The two groups are independent and both may be absent; a dictionary with neither changes
  // nothing and still gets code zero.
  if (const host::Dictionary* leveling = bridge::dictionaryEntry(*options, "LevelingOptions"))
    applyLeveling(*leveling);
  if (const host::Dictionary* capture = bridge::dictionaryEntry(*options, "CaptureOptions"))
    applyCapture(*capture);
  answerCodeZeroLater(command);
}

void CameraControl::applyLeveling(const host::Dictionary& leveling) {
  // The page's number is read as a float and then brought to a 32-bit integer, the type the view
  // takes. Widening to double in between loses nothing.
  const auto degrees = [](const host::Value& value) {
    return platform::saturatingInt32(static_cast<double>(platform::floatValue(value)));
  };
  if (const host::Value* pitch = bridge::presentEntry(leveling, "deviceDeclinationPitch"))
    cameraView()->setDeviceDeclinationPitch(degrees(*pitch));
  if (const host::Value* roll = bridge::presentEntry(leveling, "deviceDeclinationRoll"))
    cameraView()->setDeviceDeclinationRoll(degrees(*roll));
}

void CameraControl::applyCapture(const host::Dictionary& capture) {
  // An absent entry leaves the flash as it was, but an unknown word does not: "blink" sets
  // automatic.
  if (const std::string* flash = bridge::stringEntry(capture, "FlashMode"))
    cameraView()->setFlash(static_cast<int>(flashFromText(*flash)));
  if (const host::Value* videoFrame = bridge::presentEntry(capture, "videoFrame")) {
    const bool useVideoFrame = platform::boolValue(*videoFrame);
    // Only switching on is logged; false is still passed on below, as that is how the page
    // switches it off.
    if (useVideoFrame) log("video frame set to image capture controller");
    cameraView()->setUseVideoFrame(useVideoFrame);
  }
}

void CameraControl::getImageCaptureOptions(const host::Command& command) {
  // Read on the main queue, so a removal queued earlier has already taken effect and the values
  // are those of the new view. The keys are the ones the setter reads, but flat instead of
  // grouped.
  services_.platform().mainQueue().async([this, command] {
    const std::shared_ptr<kit::tvxQAJImageCaptureControl>& camera = cameraView();
    host::Dictionary options{{"deviceDeclinationPitch", camera->deviceDeclinationPitch()},
                             {"deviceDeclinationRoll", camera->deviceDeclinationRoll()},
                             {"FlashMode", flashText(camera->flash())},
                             {"videoFrame", camera->useVideoFrame()}};
    delegate_.success(std::move(options), command->callbackId);
  });
}

void CameraControl::setImageResolution(const host::Command& command) {
  const host::Dictionary* options = bridge::firstDictionary(*command);
  const host::Value* resolution =
      options ? bridge::presentEntry(*options, "resolutioniOS") : nullptr;
  if (!resolution) {
    bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
    return;
  }
  // Only the entry's presence is checked here. The value goes to the kit as the page sent it, and
  // the kit's code becomes the answer.
  const int code = cameraView()->setImageResolution(*resolution);
  bridge::sendCodeAnswer(delegate_, services_.environment().errors(), code, command->callbackId);
}

void CameraControl::setFocusArea(const host::Command& command) {
  const host::Dictionary* options = bridge::firstDictionary(*command);
  const host::Dictionary* area =
      options ? bridge::dictionaryEntry(*options, "focusAreasiOS") : nullptr;
  if (!area) {
    bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
    return;
  }
  // A missing coordinate counts as 0, so an area with only a width of 120 focuses at (120, 0).
  const auto coordinate = [&](std::string_view key) {
    const host::Value* value = bridge::presentEntry(*area, key);
    return value ? platform::floatValue(*value) : 0.0f;
  };
  // The area's width and height serve as the two coordinates of a point, not as a size.
  cameraView()->setFocusPoint(coordinate("width"), coordinate("height"));
  answerCodeZero(command);
}

void CameraControl::getMaxFocusArea(const host::Command& command) { answerCodeZero(command); }

void CameraControl::setCameraType(const host::Command& command) {
  const std::string* type = bridge::firstString(*command);
  // Case matters here, unlike for flash words: "back_camera" is refused. As only two names get
  // through, anything but BACK_CAMERA below must be the front camera.
  if (type && (*type == "BACK_CAMERA" || *type == "FRONT_CAMERA")) {
    cameraView()->setCameraType(
        static_cast<int>(*type == "BACK_CAMERA" ? kit::CameraType::Back : kit::CameraType::Front));
    answerCodeZero(command);
    return;
  }
  bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
}

}  // namespace webshell::controls
