// The older plugin's barcode view: its options, with the view's own symbology numbers, and one
// result per barcode found, after which reading goes on.

#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/barcode_view_names.h"
#include "webshellplugin/bridge/compact/control_layout.h"
#include "webshellplugin/bridge/compact/scanwell_options.h"
#include "webshellplugin/bridge/compact/scanwell_plugin.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::bridge {

namespace {

// The page's direction bits, pairwise: both horizontal bits, both vertical bits.
constexpr int kHorizontalBits = 0b0011;
constexpr int kVerticalBits = 0b1100;
constexpr int kGuidingLineLandscape = 1;
constexpr int kGuidingLinePortrait = 2;

}  // namespace

void TVXScanwellPlugin::createBarcodeCaptureControl(const host::Command& command) {
  log("Creating image capture control");
  if (auto old = barcodeCaptureControl_.get(); old && *old) {
    (*old)->removeFromSuperview();
    (*old)->setDelegate({});
  }
  barcodeCaptureControl_.clear();
  kit_.initializeBarCodeCaptureControl();
  std::shared_ptr<kit::tvxQAJBarCodeCaptureControl> control = kit_.newBarCodeCaptureControl();
  control->setDelegate(weak_from_this());
  barcodeCaptureControl_.set(control);
  applyBarcodeOptions(scanwell::optionsOf(*command));
  scrollView()->addSubview(control);
  (void)control->readBarcode();
  scanwell::keepCallback(barcodeCapturedCallbackId_, *command);
  send(scanwell::kept(scanwell::ok(host::Dictionary{{"id", "id:barcode"}})), command->callbackId);
}

void TVXScanwellPlugin::barcodeCapture_setOptions(const host::Command& command) {
  applyBarcodeOptions(scanwell::optionsOf(*command));
  send(scanwell::kept(scanwell::ok()), command->callbackId);
}

void TVXScanwellPlugin::applyBarcodeOptions(const host::Dictionary& options) {
  const std::shared_ptr<kit::tvxQAJBarCodeCaptureControl> control =
      barcodeCaptureControl_.get().value_or(nullptr);
  if (const host::Dictionary* layoutOptions = scanwell::section(options, "Layout")) {
    const platform::Rect layout = ControlLayout::parseLayout(layoutOptions);
    if (ControlLayout::isGiven(layout) && control) control->setFrame(layout);
    if (const std::optional<bool> visible = scanwell::flagOption(*layoutOptions, "visible")) {
      if (control) control->setHidden(!*visible);
    }
  }
  const host::Dictionary* barcode = scanwell::section(options, "BarcodeOptions");
  if (!barcode) return;

  std::vector<int> symbologies;
  if (const host::Value* names = presentEntry(*barcode, "symbologies"); names && names->isArray()) {
    for (const host::Value& name : *names->asArray()) {
      const std::optional<int> value =
          name.isString() ? barcodeViewValue(kBarcodeViewSymbologies, *name.asString())
                          : std::nullopt;
      if (value) {
        symbologies.push_back(*value);
      } else {
        logLazily([&] { return "Unrecognized barcode symbology: " + platform::description(name); });
      }
    }
  }
  if (auto bits = scanwell::integerOption(*barcode, "searchDirection")) {
    std::vector<int> directions;
    if ((*bits & kHorizontalBits) == kHorizontalBits) directions.push_back(kHorizontalBits);
    if ((*bits & kVerticalBits) == kVerticalBits) directions.push_back(kVerticalBits);
    if (!directions.empty() && control) control->setSearchDirection(std::move(directions));
  }
  if (auto mode = scanwell::integerOption(*barcode, "guidingLineMode")) {
    if ((*mode == kGuidingLineLandscape || *mode == kGuidingLinePortrait) && control)
      control->setGuidingLine(*mode);
  }
  if (control) control->setSymbologies(std::move(symbologies));
}

// On the kit's thread.
void TVXScanwellPlugin::barcodeFound(const kit::tvxQAFBarCodeResult& result,
                                     std::shared_ptr<kit::tvxQAFImage>) {
  logLazily([&] { return "Barcode detected " + result.value; });
  host::PluginResult found = scanwell::kept(
      scanwell::ok(host::Dictionary{{"id", "id:rev"}, {"barcodeValue", result.value}}));
  if (auto control = barcodeCaptureControl_.get(); control && *control)
    (void)(*control)->readBarcode();
  send(std::move(found), barcodeCapturedCallbackId_.get());
}

}  // namespace webshell::bridge
