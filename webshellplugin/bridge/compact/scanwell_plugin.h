// `TVXScanwellPlugin`, the older plugin of the deliverable with a small action set of its own. The
// host framework makes it by its class name beside the dispatcher. It shares no object with the
// dispatcher's services: it keeps its own kit objects (a camera view with a document capture
// experience and a flash switch, two review views, an image processor, a barcode view, a spinner
// and one current image) and its own callback ids, and builds its plugin results itself.
//
// Actions check no argument kinds: an argument that is no dictionary reads as an empty one, and
// an option of the wrong kind as a missing one. An action whose kit object is not made yet does
// nothing to it. Views change on the main queue; the kit calls the delegates on its threads,
// which is why the current image, the barcode view and the callback ids sit in locked slots.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "webshellplugin/bridge/listener_slot.h"
#include "webshellplugin/bridge/plugin_protocol.h"
#include "webshellplugin/host/plugin.h"
#include "webshellplugin/kit/environment.h"

namespace webshell::bridge {

class tvxPGLoggingInternal;

class TVXScanwellPlugin : public host::Plugin,
                          public kit::tvxQAJImageCaptureControlDelegate,
                          public kit::tvxQADDelegate,
                          public kit::tvxQAJBarCodeCaptureControlDelegate,
                          public std::enable_shared_from_this<TVXScanwellPlugin> {
 public:
  static constexpr std::string_view kClassName = "TVXScanwellPlugin";

  // Kit delegates hold the plugin weakly, so it is always made shared.
  static std::shared_ptr<TVXScanwellPlugin> make(host::CommandDelegate& commandDelegate,
                                                 std::shared_ptr<platform::WebView> webView,
                                                 kit::Environment& environment,
                                                 tvxPGLoggingInternal& logging);
  TVXScanwellPlugin(host::CommandDelegate& commandDelegate,
                    std::shared_ptr<platform::WebView> webView, kit::Environment& environment,
                    tvxPGLoggingInternal& logging);
  ~TVXScanwellPlugin() override;

  bool execute(std::string_view action, const host::Command& command) override;
  // Takes every view off the page and drops every kit object and the current image; the
  // callback ids and the compression quality stay.
  void onReset() override;

  // Reset, version and echo.
  void plugin_reset(const host::Command& command);
  void getNativeVersion(const host::Command& command);
  void echo(const host::Command& command);
  // Camera view, flash switch and capture.
  void createImageCaptureControl(const host::Command& command);
  void imageCapture_setOptions(const host::Command& command);
  void imageCapture_takePhoto(const host::Command& command);
  void imageCapture_startContinuousCapture(const host::Command& command);
  void imageCapture_stopContinuousCapture(const host::Command& command);
  void createSpinner(const host::Command& command);
  void spinner_setOptions(const host::Command& command);
  // Review and quick analysis.
  void createImageReviewControl(const host::Command& command);
  void imageReview_setOptions(const host::Command& command);
  // Image processor.
  void createImageProcessor(const host::Command& command);
  void imageProcessor_setOptions(const host::Command& command);
  void imageProcessor_processImage(const host::Command& command);
  // Barcodes.
  void createBarcodeCaptureControl(const host::Command& command);
  void barcodeCapture_setOptions(const host::Command& command);
  // The current image as base64 TIFF.
  void image_getBase64ImageData(const host::Command& command);

  // What the flash switch's segments select: "Auto", "On", "Off".
  void flashControl(int selectedSegment);

  // Camera view delegate, on kit threads. A picture reaches the page through either captured
  // call: the bare view's, or the experience's event with its primary image.
  void stabilityDelay(int) override {}
  void pitchChanged(int, int) override {}
  void focusStateChanged(bool) override {}
  void imageIsAboutToCapture() override {}
  void imageJustCaptured(std::shared_ptr<kit::tvxQAFImage>) override {}
  void imageCaptured(std::shared_ptr<kit::tvxQAFImage> image) override;
  void imageCapturedEvent(const kit::tvxQAJImageCapturedEvent& event) override;

  // Image processor delegate, on kit threads.
  void imageOut(int status, const std::string& message,
                std::shared_ptr<kit::tvxQAFImage> outputImage) override;
  void processProgress(int, const std::string&, const std::string&, int) override {}
  void analysisComplete(int status, const std::string& message,
                        std::shared_ptr<kit::tvxQAFImage> outputImage) override;
  void analysisProgress(int status, const std::string& message, const std::string& imageID,
                        int percent) override;

  // Barcode view delegate, on kit threads.
  void barcodeFound(const kit::tvxQAFBarCodeResult& result,
                    std::shared_ptr<kit::tvxQAFImage> image) override;

 private:
  void applyCaptureOptions(const host::Dictionary& options);
  void applyLevelingOptions(const host::Dictionary& leveling);
  void applyCaptureSettings(const host::Dictionary& capture);
  void applyFrameOptions(const host::Dictionary& frame);
  void placeSpinner();
  void applySpinnerOptions(const host::Dictionary& options);
  void showSpinner();
  // Whether a quick analysis is to start.
  bool applyReviewOptions(const host::Dictionary& options);
  bool isOlderDevice();
  void answerReview(const host::Command& command, bool analyse, bool withID);
  void makeImageProcessor();
  void applyProcessorOptions(const host::Dictionary& options);
  void applyBarcodeOptions(const host::Dictionary& options);
  void takeCapturedImage(std::shared_ptr<kit::tvxQAFImage> image);

  const std::shared_ptr<platform::View>& scrollView() const;
  // Trace lines, written only while logging is on; a lazy line is built only then.
  void log(const std::string& line) const;
  bool loggingOn() const;
  template <typename Build>
  void logLazily(Build build) const {
    if (loggingOn()) log(build());
  }
  void send(host::PluginResult result, const CallbackId& callbackId);
  // ERROR with the error dictionary of the kit's code.
  host::PluginResult failure(int code) const;
  // Starts kit work that answers later from the slot: the command's callback goes into it first,
  // since the kit may answer before `start` returns its code. A refused start answers the code at
  // once and gives the slot back to the work that held it.
  bool startAnswering(ListenerSlot<std::string>& slot, const host::Command& command,
                      const std::function<int()>& start);

  kit::Environment& kit_;
  tvxPGLoggingInternal& logging_;

  // Main thread only.
  int compressionQuality_ = 0;  // 0: unset, 75 is used
  std::shared_ptr<kit::tvxQAJImageCaptureControl> captureControl_;
  std::shared_ptr<kit::tvxQAJDocumentCaptureExperience> documentCaptureExperience_;
  std::shared_ptr<kit::tvxQAJDocumentCaptureExperienceCriteriaHolder> documentCaptureCriteria_;
  std::shared_ptr<platform::SegmentedControl> flashControl_;
  std::shared_ptr<kit::tvxQAJImageReviewAndEdit> reviewControl_;
  std::shared_ptr<kit::tvxQAJImageReviewAndEdit> postReviewControl_;
  std::shared_ptr<kit::tvxQAGImageProcessor> imageProcessor_;
  std::shared_ptr<platform::Spinner> progressSpinner_;

  // Read by kit threads too.
  ListenerSlot<std::shared_ptr<kit::tvxQAJBarCodeCaptureControl>> barcodeCaptureControl_;
  ListenerSlot<std::shared_ptr<kit::tvxQAFImage>> image_;
  ListenerSlot<std::string> takePhotoCallbackId_;
  ListenerSlot<std::string> imageProcessCallbackId_;
  ListenerSlot<std::string> reviewProcessCallbackId_;
  ListenerSlot<std::string> postReviewProcessCallbackId_;
  ListenerSlot<std::string> analysisCompleteCallbackId_;
  ListenerSlot<std::string> barcodeCapturedCallbackId_;
};

}  // namespace webshell::bridge
