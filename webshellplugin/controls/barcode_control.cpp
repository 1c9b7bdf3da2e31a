/*
 * Serves the page's barcode actions with one kit view, made on demand, and sends results back by
 * callback id. An action name is looked up in a table and its member checks the page's arguments,
 * then works on the view directly or in a main-queue block. Since the view is made when first
 * asked for, options can be set before it is shown. Found barcodes come back on a kit thread, are
 * stored with their picture and raised to the command held in barcodeCommand_. A removal drops the
 * view together with its delegate, so a listener has to be added again to hear from the next view.
 */
#include "webshellplugin/controls/barcode_control.h"

#include <optional>
#include <span>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/barcode_view_names.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::controls {

namespace {

// The strings are the action names as the page spells them. A member without a row here cannot be
// reached through perform.
constexpr bridge::Method<BarcodeControl> kMethods[] = {
    {"addBarCodeCaptureControlView", &BarcodeControl::addBarCodeCaptureControlView},
    {"removeBarCodeCaptureControlView", &BarcodeControl::removeBarCodeCaptureControlView},
    {"setBarCodeOptions", &BarcodeControl::setBarCodeOptions},
    {"getBarCodeOptions", &BarcodeControl::getBarCodeOptions},
    {"readBarCode", &BarcodeControl::readBarCode},
    {"addBarCodeEventListener", &BarcodeControl::addBarCodeEventListener},
    {"removeBarCodeEventListener", &BarcodeControl::removeBarCodeEventListener},
    {"addBarCodeInitializationFailedListener",
     &BarcodeControl::addBarCodeInitializationFailedListener},
    {"removeBarCodeInitializationFailedListener",
     &BarcodeControl::removeBarCodeInitializationFailedListener},
};

constexpr std::string_view kCameraAccessDenied =
    "Camera access is denied. Please go to Settings->Privacy->Camera and enable camera "
    "permissions";

using bridge::BarcodeViewName;
using Names = std::span<const BarcodeViewName>;

// ALL holds the bits of the other two: 12 | 3 = 15. Lookups compare whole numbers, though, so a
// list of 12 and 3 reads back as VERTICAL and HORIZONTAL, not as ALL.
constexpr BarcodeViewName kSearchDirections[] = {{"ALL", 15}, {"VERTICAL", 12}, {"HORIZONTAL", 3}};
constexpr BarcodeViewName kGuidingLines[] = {{"OFF", 0}, {"LANDSCAPE", 1}, {"PORTRAIT", 2}};

// A value that is not a string and a name that is not listed both give nothing, so callers refuse
// them alike.
std::optional<int> valueOf(Names names, const host::Value& value) {
  const std::string* text = value.asString();
  return text ? bridge::barcodeViewValue(names, *text) : std::nullopt;
}

// Each element's number, in the page's order; nothing when one is not a listed name.
std::optional<std::vector<int>> valuesOf(Names names, const host::Value& value) {
  const host::Array* array = value.asArray();
  if (!array) return std::nullopt;
  std::vector<int> values;
  for (const host::Value& element : *array) {
    // One unknown name discards what was gathered so far: VERTICAL followed by UP gives nothing,
    // not a list with 12 alone.
    const std::optional<int> number = valueOf(names, element);
    if (!number) return std::nullopt;
    values.push_back(*number);
  }
  // An empty array ends here as an empty list, which still counts as given, so setBarCodeOptions
  // passes it to the view instead of refusing it.
  return values;
}

// A number outside the table stays in place as the bare number.
host::Array namesOf(Names names, const std::vector<int>& values) {
  host::Array answer;
  for (int value : values) {
    // Starts as the bare number and is overwritten on a match. With the search directions, 12 and
    // 7 become "VERTICAL" and 7.
    host::Value named(value);
    for (const BarcodeViewName& name : names) {
      if (name.value == value) named = host::Value(name.name);
    }
    answer.push_back(std::move(named));
  }
  return answer;
}

std::string_view guidingLineName(int value) {
  for (const BarcodeViewName& name : kGuidingLines) {
    if (name.value == value) return name.name;
  }
  // Unlike namesOf, this answers with a name for any number: 2 finds its row, and a number such as
  // 9 lands here too.
  return "PORTRAIT";
}

}  // namespace

bool BarcodeControl::perform(std::string_view method, const host::Command& command) {
  return bridge::performFrom<BarcodeControl>(*this, kMethods, method, command);
}

const std::shared_ptr<kit::tvxQAJBarCodeCaptureControl>& BarcodeControl::barcodeView() {
  // The returned reference is to the member itself, so a later removal empties it for the caller
  // as well. Copy the pointer to hold the view for longer.
  if (!view_) view_ = services_.environment().newBarCodeCaptureControl();
  return view_;
}

void BarcodeControl::answerCodeZero(const host::Command& command) {
  // Zero goes the same way as the kit's own codes in readBarCode, so the page gets answers of one
  // form.
  bridge::sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void BarcodeControl::addBarCodeCaptureControlView(const host::Command& command) {
  // Denied access is told to the initialization-failed listener and not to this command's
  // callback. With no such listener nothing is sent.
  if (!isCameraAccessible()) {
    if (std::optional<std::string> callbackId = initializationFailedCallbackId_.get()) {
      delegate_.success(bridge::eventRaised({{"BarcodeInitializationFailedReason",
                                              std::string(kCameraAccessDenied)}}),
                        callbackId);
    }
    return;
  }
  const host::Dictionary* layout = bridge::firstDictionary(*command);
  if (!layout) {
    bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
    return;
  }
  const std::optional<platform::Rect> frame = readLayout(*layout);
  const host::Value* visibility = bridge::presentEntry(*layout, "visibility");
  // Without a visibility entry the view is treated as hidden; the null check also keeps boolValue
  // from reading a missing value.
  const bool visible = visibility && platform::boolValue(*visibility);
  services_.platform().mainQueue().async([this, command, frame, visible, webView = pluginWebView_] {
    // A layout that gives no frame is refused only here, in the queue's order, while a missing
    // dictionary was refused at once.
    if (!frame) {
      bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
      return;
    }
    // The view of now: a removal queued before this block released the earlier one.
    const std::shared_ptr<kit::tvxQAJBarCodeCaptureControl>& view = barcodeView();
    // Hiding also makes a view when there is none, but does not put it over the page.
    if (!visible) {
      view->setHidden(true);
    } else if (webView) {
      // The frame is set only while attaching. A view already over the page is just brought
      // forward and keeps its old frame, whatever layout this command brought.
      if (!view->isDescendantOfView(*webView)) {
        services_.environment().initializeBarCodeCaptureControl();
        view->setFrame(*frame);
        webView->addSubview(view);
      } else {
        webView->bringSubviewToFront(view);
      }
      view->setHidden(false);
    }
    // Reached whenever there was a frame, so the page also gets code zero for a hidden view or
    // when there is no web view to attach to.
    answerCodeZero(command);
  });
}

void BarcodeControl::removeBarCodeCaptureControlView(const host::Command& command) {
  services_.platform().mainQueue().async([this, command] {
    // Tested inside the block, so that of two removals queued in a row the first succeeds and the
    // second answers that no object was found.
    if (!view_) {
      bridge::sendFailureText(delegate_, bridge::kNoObjectFound, command->callbackId);
      return;
    }
    view_->removeFromSuperview();
    // The reset gives up only this control's share of the view. Clearing the delegate first means
    // that a view still held elsewhere no longer reports here.
    view_->setDelegate({});
    view_.reset();
    answerCodeZero(command);
  });
}

void BarcodeControl::setBarCodeOptions(const host::Command& command) {
  const host::Dictionary* options = bridge::firstDictionary(*command);
  const host::Value* guidingLine =
      options ? bridge::presentEntry(*options, "guidingLine") : nullptr;
  // A missing dictionary, a missing entry, a non-string and an unknown name all leave this empty,
  // so the guiding line is required and one refusal below covers every case.
  const std::optional<int> line = guidingLine ? valueOf(kGuidingLines, *guidingLine) : std::nullopt;
  const host::Value* symbologies =
      options ? bridge::presentEntry(*options, "symbologies") : nullptr;
  const host::Value* directions =
      options ? bridge::presentEntry(*options, "searchDirection") : nullptr;
  std::optional<std::vector<int>> symbologyValues, directionValues;
  if (symbologies) symbologyValues = valuesOf(bridge::kBarcodeViewSymbologies, *symbologies);
  if (directions) directionValues = valuesOf(kSearchDirections, *directions);
  // The two lists may be absent but not wrong. Everything is checked before the first setter is
  // queued, so OFF with an unknown search direction changes nothing, not even the guiding line.
  if (!line || (symbologies && !symbologyValues) || (directions && !directionValues)) {
    bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
    return;
  }
  platform::DispatchQueue& main = services_.platform().mainQueue();
  // Each block asks for the view when it runs, so the setting lands on the view held then and not
  // on one released in the meantime.
  main.async([this, line = *line] { barcodeView()->setGuidingLine(line); });
  if (symbologyValues) {
    main.async([this, values = std::move(*symbologyValues)]() mutable {
      barcodeView()->setSymbologies(std::move(values));
    });
  }
  if (directionValues) {
    main.async([this, values = std::move(*directionValues)]() mutable {
      barcodeView()->setSearchDirection(std::move(values));
    });
  }
  // Does not wait for the queued setters: code zero here says that the options were accepted.
  answerCodeZero(command);
}

void BarcodeControl::getBarCodeOptions(const host::Command& command) {
  // Makes a view if there is none, and the answer then shows the state of that new view.
  const std::shared_ptr<kit::tvxQAJBarCodeCaptureControl>& view = barcodeView();
  const kit::Size preview = view->imagePreviewSize();
  const platform::Rect frame = view->frame();
  host::Dictionary options{
      {"imagePreviewSize", host::Dictionary{{"width", preview.width}, {"height", preview.height}}},
      {"guidingLine", guidingLineName(view->guidingLine())},
      {"searchDirection", namesOf(kSearchDirections, view->searchDirection())},
      {"symbologies", namesOf(bridge::kBarcodeViewSymbologies, view->symbologies())},
      {"layout",
       host::Dictionary{
           {"x", frame.x}, {"y", frame.y}, {"width", frame.width}, {"height", frame.height}}}};
  // Logged before the move below, which takes the entries out of options.
  services_.logging().logLazily(
      [&] { return "barcode options are " + platform::description(options); });
  delegate_.success(std::move(options), command->callbackId);
}

void BarcodeControl::readBarCode(const host::Command& command) {
  // The answer carries only the kit's code; a barcode's value reaches the page through
  // barcodeFound.
  const int code = barcodeView()->readBarcode();
  bridge::sendCodeAnswer(delegate_, services_.environment().errors(), code, command->callbackId);
}

void BarcodeControl::addBarCodeEventListener(const host::Command& command) {
  // Stored before the delegate is set, so that a barcode found right afterwards already has a
  // listener.
  barcodeCommand_.set(command);
  // weak_from_this gives an empty pointer unless a shared_ptr owns this control, and the view
  // would then have no delegate.
  barcodeView()->setDelegate(weak_from_this());
  if (!command->callbackId) return;
  services_.platform().mainQueue().async(
      [this, command] { delegate_.success(bridge::eventRegistered(), command->callbackId); });
}

void BarcodeControl::removeBarCodeEventListener(const host::Command& command) {
  // The reverse of adding: the view stops reporting first, then the command is forgotten.
  barcodeView()->setDelegate({});
  barcodeCommand_.clear();
  if (!command->callbackId) return;
  services_.platform().mainQueue().async(
      [this, command] { delegate_.success(bridge::eventUnregistered(), command->callbackId); });
}

void BarcodeControl::addBarCodeInitializationFailedListener(const host::Command& command) {
  // With no callback id there is nowhere to send a reason, so an earlier registration is dropped
  // and nothing is answered.
  if (!command->callbackId) {
    initializationFailedCallbackId_.clear();
    return;
  }
  initializationFailedCallbackId_.set(*command->callbackId);
  delegate_.success(bridge::eventRegistered(), command->callbackId);
}

void BarcodeControl::removeBarCodeInitializationFailedListener(const host::Command& command) {
  initializationFailedCallbackId_.clear();
  if (command->callbackId) delegate_.success(bridge::eventUnregistered(), command->callbackId);
}

void BarcodeControl::barcodeFound(const kit::tvxQAFBarCodeResult& result,
                                  std::shared_ptr<kit::tvxQAFImage> image) {
  bridge::tvxImageArray& store = services_.imageArray();
  // Read before the move below, which leaves image empty.
  const std::string imageID = image->getImageID();
  store.addImageToDictionary(std::move(image));
  const std::optional<host::Command> listener = barcodeCommand_.get();
  // The picture is in the store by now, whether or not anyone listens.
  if (!listener) return;
  host::Dictionary event{
      {"value", result.value},
      {"image", store.getImagePropertiesWithID(imageID)},
      {"direction", bridge::tvxHelperMethods::getBarcodeDirectionFromEnum(result.direction)},
      {"type", bridge::tvxHelperMethods::getBarcodeTypeFromEnum(result.type)},
      {"dataFormat", bridge::tvxHelperMethods::getBarcodeDataFormatFromEnum(result.dataFormat)},
      {"boundingBox",
       bridge::tvxHelperMethods::getBoundingBoxDictionaryFromBoundingBox(result.boundingBox)}};
  event = bridge::eventRaised(std::move(event));
  services_.logging().logLazily(
      [&] { return "the output result is " + platform::description(event); });
  delegate_.success(std::move(event), (*listener)->callbackId);
}

}  // namespace webshell::controls
