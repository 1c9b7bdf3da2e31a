// The older plugin's two review views and the quick analysis that may start when one shows the
// current image.
#include <algorithm>
#include <cctype>

#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/compact/control_layout.h"
#include "webshellplugin/bridge/compact/scanwell_options.h"
#include "webshellplugin/bridge/compact/scanwell_plugin.h"

namespace webshell::bridge {

namespace {

// Models too slow for a quick analysis, by the start of their lower-case model identifier.
constexpr std::string_view kOlderModels[] = {"iphone3,", "iphone4,", "ipad1,", "ipad2,", "ipad3,"};

std::string lowerCase(std::string text) {
  // tolower needs a value that fits an unsigned char, so the lambda takes one; with a negative
  // char the call would be undefined.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

void TVXScanwellPlugin::createImageReviewControl(const host::Command& command) {
  log("createImageReviewControl");
  kit_.initializeImageReviewAndEdit();
  log("Review Control about to create ");
  std::shared_ptr<kit::tvxQAJImageReviewAndEdit> control = kit_.newImageReviewAndEdit();
  log("Review Control created");

  // Only the key's presence counts.
  host::Dictionary options = scanwell::optionsOf(*command);
  const bool post = presentEntry(options, "Mode") != nullptr;
  std::shared_ptr<kit::tvxQAJImageReviewAndEdit>& slot = post ? postReviewControl_ : reviewControl_;
  // The view of the same kind made earlier leaves the page before its pointer is replaced; the
  // other kind stays.
  if (slot) slot->removeFromSuperview();
  slot = control;
  scanwell::keepCallback(post ? postReviewProcessCallbackId_ : reviewProcessCallbackId_, *command);

  // A new view is given the current image whatever the page asked, so the options are copied to
  // set this.
  options.insert_or_assign("SetImage", true);
  const bool analyse = applyReviewOptions(options);
  // The spinner has to stay above the new view to remain visible.
  if (progressSpinner_) {
    scrollView()->insertSubviewBelow(control, progressSpinner_);
  } else {
    scrollView()->addSubview(control);
  }
  answerReview(command, analyse, true);
}

void TVXScanwellPlugin::imageReview_setOptions(const host::Command& command) {
  log("imageReview_setOptions");
  const bool analyse = applyReviewOptions(scanwell::optionsOf(*command));
  answerReview(command, analyse, false);
}

bool TVXScanwellPlugin::applyReviewOptions(const host::Dictionary& options) {
  // Either view may not exist yet. Layout and image are then skipped, but the return value still
  // follows from "SetImage" and the device.
  const std::shared_ptr<kit::tvxQAJImageReviewAndEdit>& control =
      presentEntry(options, "Mode") ? postReviewControl_ : reviewControl_;
  if (const host::Dictionary* layoutOptions = scanwell::section(options, "Layout")) {
    if (const std::optional<bool> visible = scanwell::flagOption(*layoutOptions, "visible")) {
      if (control) control->setHidden(!*visible);
    }
    const platform::Rect layout = ControlLayout::parseLayout(layoutOptions);
    if (ControlLayout::isGiven(layout) && control) control->setFrame(layout);
  }
  // A missing flag is an empty optional, which differs from true, so it ends here just as false
  // does.
  if (scanwell::flagOption(options, "SetImage") != true) return false;
  if (control) (void)control->setImage(image_.get().value_or(nullptr));
  return !isOlderDevice();
}

bool TVXScanwellPlugin::isOlderDevice() {
  // The comma closes the number in each prefix: "iPhone4,1" becomes "iphone4,1" and matches
  // "iphone4,", while "iPhone12,1" matches none.
  const std::string model = lowerCase(kit_.platform().device().hardwareModel());
  return std::any_of(std::begin(kOlderModels), std::end(kOlderModels),
                     [&](std::string_view prefix) { return model.starts_with(prefix); });
}

// Without an analysis the command answers at once; with one, when the analysis completes.
void TVXScanwellPlugin::answerReview(const host::Command& command, bool analyse, bool withID) {
  if (!analyse) {
    // An analysis still running from an earlier command then finds no callback id to answer.
    analysisCompleteCallbackId_.clear();
    send(withID ? scanwell::ok(host::Dictionary{{"id", "id:rev"}}) : scanwell::ok(),
         command->callbackId);
    return;
  }
  const bool started = startAnswering(analysisCompleteCallbackId_, command, [&] {
    const int code = imageProcessor_
                         ? imageProcessor_->doQuickAnalysis(image_.get().value_or(nullptr), true)
                         : 0;
    logLazily([&] { return "quick analysis started with result " + std::to_string(code); });
    return code;
  });
  // A refused start has already sent its error, so the callback is kept open only after a start
  // that returned 0. analysisComplete queues its answer on the main queue, so when this runs there
  // the keep-open result goes out first.
  if (started) send(scanwell::keptOpen(), command->callbackId);
}

// The preview always goes to the first review view, whichever view the analysis started for.
void TVXScanwellPlugin::analysisComplete(int, const std::string&,
                                         std::shared_ptr<kit::tvxQAFImage> outputImage) {
  std::optional<platform::PlatformImage> preview;
  if (outputImage) preview = outputImage->imageQuickAnalysisFeedback().quickReviewUIImage;
  // Views change on the main queue, so only the preview is taken across. The weak pointer lets the
  // queued step end quietly if the plugin is gone by then.
  kit_.platform().mainQueue().async([plugin = weak_from_this(), preview = std::move(preview)] {
    const std::shared_ptr<TVXScanwellPlugin> self = plugin.lock();
    if (!self) return;
    if (preview && self->reviewControl_)
      (void)self->reviewControl_->setImage(self->kit_.newImageWithImage(*preview));
    self->send(scanwell::ok(host::Dictionary{{"id", "id:rev"}}),
               self->analysisCompleteCallbackId_.get());
    // The id is used once and dropped, so a further completion cannot answer the same command
    // twice.
    self->analysisCompleteCallbackId_.clear();
  });
}

void TVXScanwellPlugin::analysisProgress(int, const std::string&, const std::string&, int percent) {
  logLazily([&] { return "Analysis " + std::to_string(percent) + "% complete"; });
}

}  // namespace webshell::bridge
