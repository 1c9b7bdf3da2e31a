/*
 * Turns an action name from the page into a call of the matching member function and sends results
 * back under a callback id. It also answers the version, echo, reset and spinner actions, and
 * holds the teardown that the host's reset and the reset action share. Work that the kit finishes
 * later goes through startAnswering, which parks the command's callback id in a slot before the
 * work starts. The delegate call that reports the end reads the id from there.
 */
#include "webshellplugin/bridge/compact/scanwell_plugin.h"

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/compact/scanwell_options.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::bridge {

namespace {

using Self = TVXScanwellPlugin;

// Each action name is paired with the member function of the same name, so a new action needs a
// line here as well as its method; a method left out of the table cannot be reached through
// execute.
constexpr Method<Self> kActions[] = {
    {"plugin_reset", &Self::plugin_reset},
    {"getNativeVersion", &Self::getNativeVersion},
    {"echo", &Self::echo},
    {"createImageCaptureControl", &Self::createImageCaptureControl},
    {"imageCapture_setOptions", &Self::imageCapture_setOptions},
    {"imageCapture_takePhoto", &Self::imageCapture_takePhoto},
    {"imageCapture_startContinuousCapture", &Self::imageCapture_startContinuousCapture},
    {"imageCapture_stopContinuousCapture", &Self::imageCapture_stopContinuousCapture},
    {"createSpinner", &Self::createSpinner},
    {"spinner_setOptions", &Self::spinner_setOptions},
    {"createImageReviewControl", &Self::createImageReviewControl},
    {"imageReview_setOptions", &Self::imageReview_setOptions},
    {"createImageProcessor", &Self::createImageProcessor},
    {"imageProcessor_setOptions", &Self::imageProcessor_setOptions},
    {"imageProcessor_processImage", &Self::imageProcessor_processImage},
    {"createBarcodeCaptureControl", &Self::createBarcodeCaptureControl},
    {"barcodeCapture_setOptions", &Self::barcodeCapture_setOptions},
    {"image_getBase64ImageData", &Self::image_getBase64ImageData},
};

constexpr std::string_view kNativeVersion = "1.1.0.0.0.0";
constexpr std::string_view kNativeVersionRequest = "nativeVersion";

// An 80-point square, centred on the camera view.
constexpr double kSpinnerSide = 80;

// Removes the view from its parent, when there is a view.
template <typename View>
void takeOff(const std::shared_ptr<View>& view) {
  if (view) view->removeFromSuperview();
}

}  // namespace

// make_shared is what makes weak_from_this work: on an object that no shared_ptr owns it yields an
// empty pointer, and the kit would be handed no delegate.
std::shared_ptr<TVXScanwellPlugin> TVXScanwellPlugin::make(
    host::CommandDelegate& commandDelegate, std::shared_ptr<platform::WebView> webView,
    kit::Environment& environment, tvxPGLoggingInternal& logging) {
  return std::make_shared<TVXScanwellPlugin>(commandDelegate, std::move(webView), environment,
                                             logging);
}

// The kit environment and the logging object are held by reference, so both must outlive the
// plugin.
TVXScanwellPlugin::TVXScanwellPlugin(host::CommandDelegate& commandDelegate,
                                     std::shared_ptr<platform::WebView> webView,
                                     kit::Environment& environment, tvxPGLoggingInternal& logging)
    : host::Plugin(commandDelegate, std::move(webView)), kit_(environment), logging_(logging) {}

// Views that stay on the page would outlive the plugin that answers for them.
TVXScanwellPlugin::~TVXScanwellPlugin() {
  if (captureControl_) captureControl_->setDelegate({});
  if (imageProcessor_) imageProcessor_->setDelegate({});
  // The slot may be empty or hold a null pointer, so both are checked before the view is used.
  if (auto barcode = barcodeCaptureControl_.get(); barcode && *barcode) (*barcode)->setDelegate({});
}

bool TVXScanwellPlugin::execute(std::string_view action, const host::Command& command) {
  return performFrom<Self>(*this, kActions, action, command);
}

void TVXScanwellPlugin::onReset() {
  // The view leaves its parent and loses its delegate before the pointer is dropped, because
  // afterwards the plugin has no way left to reach it.
  if (captureControl_) {
    captureControl_->removeFromSuperview();
    captureControl_->setDelegate({});
    captureControl_.reset();
  }
  documentCaptureExperience_.reset();
  documentCaptureCriteria_.reset();
  takeOff(flashControl_);
  flashControl_.reset();
  takeOff(reviewControl_);
  reviewControl_.reset();
  takeOff(postReviewControl_);
  postReviewControl_.reset();
  if (imageProcessor_) {
    imageProcessor_->setDelegate({});
    imageProcessor_.reset();
  }
  if (auto barcode = barcodeCaptureControl_.get(); barcode && *barcode) {
    (*barcode)->removeFromSuperview();
    (*barcode)->setDelegate({});
  }
  barcodeCaptureControl_.clear();
  image_.clear();
  takeOff(progressSpinner_);
  progressSpinner_.reset();
  host::Plugin::onReset();
}

void TVXScanwellPlugin::plugin_reset(const host::Command& command) {
  onReset();
  send(scanwell::ok(std::string("Plugin Reset")), command->callbackId);
}

void TVXScanwellPlugin::getNativeVersion(const host::Command& command) {
  logLazily([] { return "Native version is " + std::string(kNativeVersion); });
  send(scanwell::ok(std::string(kNativeVersion)), command->callbackId);
}

// Anything but a text answers without a value, as a missing text does.
void TVXScanwellPlugin::echo(const host::Command& command) {
  const host::Value* argument = firstArgument(*command);
  logLazily([&] {
    return "Echo: " + (argument ? platform::description(*argument) : std::string("(null)"));
  });
  const std::string* text = firstString(*command);
  if (!text) {
    send(scanwell::ok(), command->callbackId);
  } else if (*text == kNativeVersionRequest) {
    send(scanwell::ok(std::string(kNativeVersion)), command->callbackId);
  } else {
    send(scanwell::ok(*text), command->callbackId);
  }
}

// Makes and places the spinner without showing it; it joins the page once "visible" is true. No
// result is sent.
void TVXScanwellPlugin::createSpinner(const host::Command&) { placeSpinner(); }

void TVXScanwellPlugin::spinner_setOptions(const host::Command& command) {
  applySpinnerOptions(scanwell::optionsOf(*command));
}

// Keeps one spinner and centres it on the camera view's current frame. With a frame at x 0, y 100,
// 320 wide and 400 high, x is 0 + 160 - 40 = 120 and y is 100 + 200 - 40 = 260. Without a camera
// view the spinner's frame is left as it was.
void TVXScanwellPlugin::placeSpinner() {
  if (!progressSpinner_) progressSpinner_ = std::make_shared<platform::Spinner>();
  if (!captureControl_) return;
  const platform::Rect control = captureControl_->frame();
  progressSpinner_->setFrame({control.x + control.width * 0.5 - kSpinnerSide / 2,
                              control.y + control.height * 0.5 - kSpinnerSide / 2, kSpinnerSide,
                              kSpinnerSide});
}

// A hidden spinner keeps animating; it is only taken off the page.
void TVXScanwellPlugin::applySpinnerOptions(const host::Dictionary& options) {
  placeSpinner();
  const std::optional<bool> visible = scanwell::flagOption(options, "visible");
  if (!visible) return;
  if (*visible) {
    progressSpinner_->startAnimating();
    scrollView()->addSubview(progressSpinner_);  // again on top, when it was there already
  } else {
    progressSpinner_->removeFromSuperview();
  }
}

// Goes through the option path so that the spinner is made, placed, started and put on top just as
// the page's own request would do it.
void TVXScanwellPlugin::showSpinner() { applySpinnerOptions({{"visible", true}}); }

const std::shared_ptr<platform::View>& TVXScanwellPlugin::scrollView() const {
  return webView()->scrollView();
}

void TVXScanwellPlugin::log(const std::string& line) const { logging_.log(line); }
bool TVXScanwellPlugin::loggingOn() const { return logging_.consoleLoggingEnabled(); }

void TVXScanwellPlugin::send(host::PluginResult result, const CallbackId& callbackId) {
  commandDelegate().sendPluginResult(std::move(result), callbackId);
}

bool TVXScanwellPlugin::startAnswering(ListenerSlot<std::string>& slot,
                                       const host::Command& command,
                                       const std::function<int()>& start) {
  // The old id is read before keepCallback overwrites it. If the slot holds "A" and the command
  // brings "B", the slot holds "B" while start runs; code 0 leaves it there, and another code puts
  // "A" back and sends the error to "B".
  const std::optional<std::string> previous = slot.get();
  scanwell::keepCallback(slot, *command);
  const int code = start();
  if (code == 0) return true;
  if (previous) {
    slot.set(*previous);
  } else {
    // A slot that was empty before the call must be empty again, or a later delegate call would
    // answer a command that has already had its error.
    slot.clear();
  }
  send(failure(code), command->callbackId);
  return false;
}

host::PluginResult TVXScanwellPlugin::failure(int code) const {
  return host::PluginResult::resultWithStatus(
      host::ResultStatus::Error,
      tvxError2Dictionary::getDictionaryFromErrorCode(kit_.errors(), code));
}

}  // namespace webshell::bridge
