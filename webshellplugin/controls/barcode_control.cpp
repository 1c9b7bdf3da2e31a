#include "webshellplugin/controls/barcode_control.h"

#include <cctype>
#include <optional>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::controls {

namespace {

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

// A page name, lower case, with the view's number and the answer's name.
struct Name {
  std::string_view in;
  int value;
  std::string_view out;
};

// The barcode view's own numbering, not the image's or quick extraction's.
constexpr Name kSymbologies[] = {
    {"code39", 0, "CODE39"},   {"pdf417", 1, "PDF417"},
    {"qr", 2, "QR"},           {"datamatrix", 3, "DATAMATRIX"},
    {"code128", 4, "CODE128"}, {"code25", 5, "CODE25"},
    {"ean", 6, "EAN"},         {"upc", 7, "UPC"},
    {"codabar", 8, "CODABAR"}, {"aztec", 9, "AZTEC"},
    {"code93", 10, "CODE93"},
};
constexpr Name kSearchDirections[] = {
    {"all", 15, "ALL"}, {"vertical", 12, "VERTICAL"}, {"horizontal", 3, "HORIZONTAL"}};
constexpr Name kGuidingLines[] = {
    {"off", 0, "OFF"}, {"landscape", 1, "LANDSCAPE"}, {"portrait", 2, "PORTRAIT"}};

template <std::size_t N>
std::optional<int> valueOf(const Name (&names)[N], const host::Value& value) {
  const std::string* text = value.asString();
  if (!text) return std::nullopt;
  std::string lower = *text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Name& name : names) {
    if (name.in == lower) return name.value;
  }
  return std::nullopt;
}

// Each element's number, in the page's order; nothing when one is not a listed name.
template <std::size_t N>
std::optional<std::vector<int>> valuesOf(const Name (&names)[N], const host::Value& value) {
  const host::Array* array = value.asArray();
  if (!array) return std::nullopt;
  std::vector<int> values;
  for (const host::Value& element : *array) {
    const std::optional<int> number = valueOf(names, element);
    if (!number) return std::nullopt;
    values.push_back(*number);
  }
  return values;
}

// A number outside the table stays in place as the bare number.
template <std::size_t N>
host::Array namesOf(const Name (&names)[N], const std::vector<int>& values) {
  host::Array answer;
  for (int value : values) {
    host::Value named(value);
    for (const Name& name : names) {
      if (name.value == value) named = host::Value(name.out);
    }
    answer.push_back(std::move(named));
  }
  return answer;
}

std::string_view guidingLineName(int value) {
  for (const Name& name : kGuidingLines) {
    if (name.value == value) return name.out;
  }
  return "PORTRAIT";
}

}  // namespace

bool BarcodeControl::perform(std::string_view method, const host::Command& command) {
  return bridge::performFrom<BarcodeControl>(*this, kMethods, method, command);
}

const std::shared_ptr<kit::tvxQAJBarCodeCaptureControl>& BarcodeControl::barcodeView() {
  if (!view_) view_ = services_.environment().newBarCodeCaptureControl();
  return view_;
}

void BarcodeControl::answerCodeZero(const host::Command& command) {
  bridge::sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void BarcodeControl::addBarCodeCaptureControlView(const host::Command& command) {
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
  const bool visible = visibility && platform::boolValue(*visibility);
  services_.platform().mainQueue().async([this, command, frame, visible, webView = pluginWebView_] {
    if (!frame) {
      bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
      return;
    }
    // The view of now: a removal queued before this block released the earlier one.
    const std::shared_ptr<kit::tvxQAJBarCodeCaptureControl>& view = barcodeView();
    if (!visible) {
      view->setHidden(true);
    } else if (webView) {
      if (!view->isDescendantOfView(*webView)) {
        services_.environment().initializeBarCodeCaptureControl();
        view->setFrame(*frame);
        webView->addSubview(view);
      } else {
        webView->bringSubviewToFront(view);
      }
      view->setHidden(false);
    }
    answerCodeZero(command);
  });
}

void BarcodeControl::removeBarCodeCaptureControlView(const host::Command& command) {
  services_.platform().mainQueue().async([this, command] {
    if (!view_) {
      bridge::sendFailureText(delegate_, bridge::kNoObjectFound, command->callbackId);
      return;
    }
    view_->removeFromSuperview();
    view_->setDelegate({});
    view_.reset();
    answerCodeZero(command);
  });
}

void BarcodeControl::setBarCodeOptions(const host::Command& command) {
  const host::Dictionary* options = bridge::firstDictionary(*command);
  const host::Value* guidingLine =
      options ? bridge::presentEntry(*options, "guidingLine") : nullptr;
  const std::optional<int> line = guidingLine ? valueOf(kGuidingLines, *guidingLine) : std::nullopt;
  const host::Value* symbologies =
      options ? bridge::presentEntry(*options, "symbologies") : nullptr;
  const host::Value* directions =
      options ? bridge::presentEntry(*options, "searchDirection") : nullptr;
  std::optional<std::vector<int>> symbologyValues, directionValues;
  if (symbologies) symbologyValues = valuesOf(kSymbologies, *symbologies);
  if (directions) directionValues = valuesOf(kSearchDirections, *directions);
  if (!line || (symbologies && !symbologyValues) || (directions && !directionValues)) {
    bridge::sendFailureText(delegate_, bridge::kParametersIncorrect, command->callbackId);
    return;
  }
  platform::DispatchQueue& main = services_.platform().mainQueue();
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
  answerCodeZero(command);
}

void BarcodeControl::getBarCodeOptions(const host::Command& command) {
  const std::shared_ptr<kit::tvxQAJBarCodeCaptureControl>& view = barcodeView();
  const kit::Size preview = view->imagePreviewSize();
  const platform::Rect frame = view->frame();
  host::Dictionary options{
      {"imagePreviewSize", host::Dictionary{{"width", preview.width}, {"height", preview.height}}},
      {"guidingLine", guidingLineName(view->guidingLine())},
      {"searchDirection", namesOf(kSearchDirections, view->searchDirection())},
      {"symbologies", namesOf(kSymbologies, view->symbologies())},
      {"layout",
       host::Dictionary{
           {"x", frame.x}, {"y", frame.y}, {"width", frame.width}, {"height", frame.height}}}};
  services_.logging().logLazily(
      [&] { return "barcode options are " + platform::description(options); });
  delegate_.success(std::move(options), command->callbackId);
}

void BarcodeControl::readBarCode(const host::Command& command) {
  const int code = barcodeView()->readBarcode();
  bridge::sendCodeAnswer(delegate_, services_.environment().errors(), code, command->callbackId);
}

void BarcodeControl::addBarCodeEventListener(const host::Command& command) {
  barcodeCommand_.set(command);
  barcodeView()->setDelegate(weak_from_this());
  if (!command->callbackId) return;
  services_.platform().mainQueue().async(
      [this, command] { delegate_.success(bridge::eventRegistered(), command->callbackId); });
}

void BarcodeControl::removeBarCodeEventListener(const host::Command& command) {
  barcodeView()->setDelegate({});
  barcodeCommand_.clear();
  if (!command->callbackId) return;
  services_.platform().mainQueue().async(
      [this, command] { delegate_.success(bridge::eventUnregistered(), command->callbackId); });
}

void BarcodeControl::addBarCodeInitializationFailedListener(const host::Command& command) {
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
  const std::string imageID = image->getImageID();
  store.addImageToDictionary(std::move(image));
  const std::optional<host::Command> listener = barcodeCommand_.get();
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
