#include "webshellplugin/bridge/extraction/on_device_extraction.h"

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/extraction/quick_extraction_form.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/servers/error_code_dictionary.h"
#include "webshellplugin/bridge/servers/project_providers.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::bridge {

namespace {

using Self = tvxPGOnDeviceIdExtraction;

constexpr Method<Self> kMethods[] = {
    {"setProvider", &Self::setProvider},
    {"getProjectName", &Self::getProjectName},
    {"extractOnDevice", &Self::extractOnDevice},
    {"cancelOnDeviceExtraction", &Self::cancelOnDeviceExtraction},
    {"addOnDeviceExtractionListener", &Self::addOnDeviceExtractionListener},
    {"removeOnDeviceExtractionListener", &Self::removeOnDeviceExtractionListener},
    {"addFrontProcessedImageListener", &Self::addFrontProcessedImageListener},
    {"removeFrontProcessedImageListener", &Self::removeFrontProcessedImageListener},
    {"addBackProcessedImageListener", &Self::addBackProcessedImageListener},
    {"removeBackProcessedImageListener", &Self::removeBackProcessedImageListener},
};

constexpr std::string_view kServerNotCreated = "ServerProjectProvider Object was not created";
constexpr std::string_view kLocalNotCreated = "LocalProjectProvider Object was not created";
constexpr std::string_view kNoRegion = "Please specify region for extraction";
constexpr std::string_view kCombinedProject = "CombinedIDs";

// Matched exactly, case included; the position is the kit's region value.
constexpr std::string_view kRegions[] = {"US",   "CANADA",    "LATIN_AMERICA", "EUROPE",
                                         "ASIA", "AUSTRALIA", "AFRICA"};

std::optional<int> regionValue(const host::Dictionary& argument) {
  const std::string* name = stringEntry(argument, "region");
  if (!name) return std::nullopt;
  for (std::size_t i = 0; i < std::size(kRegions); ++i) {
    if (kRegions[i] == *name) return static_cast<int>(i);
  }
  return std::nullopt;
}

// 0 or 1; an absent or null "IDType" is 0, anything else not an ID type.
std::optional<int> idTypeValue(const host::Dictionary& argument) {
  const host::Value* given = presentEntry(argument, "IDType");
  const int idType = given ? platform::intValue(*given) : 0;
  return idType == 0 || idType == 1 ? std::optional<int>(idType) : std::nullopt;
}

std::vector<kit::tvxQAFBarCodeResult> barcodeResults(const host::Dictionary& argument,
                                                     std::string_view key) {
  std::vector<kit::tvxQAFBarCodeResult> results;
  const host::Value* array = presentEntry(argument, key);
  if (!array || !array->isArray()) return results;
  for (const host::Value& element : *array->asArray()) {
    const host::Dictionary* barcode = element.asDictionary();
    if (!barcode) continue;
    kit::tvxQAFBarCodeResult result;
    if (const std::string* value = stringEntry(*barcode, "value")) result.value = *value;
    if (const std::string* type = stringEntry(*barcode, "type"))
      result.type = tvxHelperMethods::getBarcodeEnumFromString(*type);
    if (const std::string* format = stringEntry(*barcode, "dataFormat"))
      result.dataFormat = tvxHelperMethods::getBarcodeDataEnumString(*format);
    if (const std::string* direction = stringEntry(*barcode, "direction"))
      result.direction = tvxHelperMethods::getBarcodeDirectionEnumFromString(*direction);
    results.push_back(std::move(result));
  }
  return results;
}

void keep(ListenerSlot<std::string>& slot, const CallbackId& callbackId) {
  if (callbackId) {
    slot.set(*callbackId);
  } else {
    slot.clear();
  }
}

}  // namespace

tvxPGOnDeviceIdExtraction::tvxPGOnDeviceIdExtraction(Services& services)
    : services_(services), presence_(services.presence()) {}

std::shared_ptr<tvxPGOnDeviceIdExtraction> tvxPGOnDeviceIdExtraction::make(Services& services) {
  auto service = std::make_shared<tvxPGOnDeviceIdExtraction>(services);
  service->tvxExtractor_ = services.environment().newIDExtractor(nullptr);
  return service;
}

bool tvxPGOnDeviceIdExtraction::perform(std::string_view method, const host::Command& command) {
  return performFrom<Self>(*this, kMethods, method, command);
}

// The new extractor reports to this service only once the listeners are added again.
void tvxPGOnDeviceIdExtraction::setProvider(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  const auto provider = argument ? argument->find("provider") : host::Dictionary::const_iterator();
  if (!argument || (provider != argument->end() && provider->second.isNull()))
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const bool fromServer = provider != argument->end() && platform::intValue(provider->second) != 0;
  std::shared_ptr<kit::TVXProjectProvider> chosen;
  if (fromServer) {
    chosen = services_.serverProjectProvider().tvxServerProvider();
    if (!chosen) return sendFailureText(delegate_, kServerNotCreated, command->callbackId);
  } else {
    chosen = services_.localProjectProvider().tvxLocalProvider();
    if (!chosen) return sendFailureText(delegate_, kLocalNotCreated, command->callbackId);
  }
  tvxExtractor_ = services_.environment().newIDExtractor(std::move(chosen));
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGOnDeviceIdExtraction::getProjectName(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  const std::optional<int> region = argument ? regionValue(*argument) : std::nullopt;
  const std::optional<int> idType = argument ? idTypeValue(*argument) : std::nullopt;
  if (!region || !idType)
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const kit::Text name = services_.environment().projectNameForRegion(*region, *idType);
  delegate_.success(name ? host::Value(*name) : host::Value(), command->callbackId);
}

void tvxPGOnDeviceIdExtraction::extractOnDevice(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const std::optional<int> region = regionValue(*argument);
  const std::optional<int> idType = idTypeValue(*argument);
  if (!region || !idType) return sendFailureText(delegate_, kNoRegion, command->callbackId);

  const tvxImageArray& store = services_.imageArray();
  const auto storedImage = [&](std::string_view key) {
    const std::string* imageID = stringEntry(*argument, key);
    return imageID ? store.getImageObjectWithID(*imageID) : nullptr;
  };
  auto parameters = std::make_shared<kit::TVXIDExtractionParameters>();
  parameters->idType = *idType;
  parameters->projectName = services_.environment()
                                .projectNameForRegion(*region, *idType)
                                .value_or(std::string(kCombinedProject));
  parameters->frontImage = storedImage("frontImageId");
  parameters->backImage = storedImage("backImageId");
  parameters->frontBarcodes = barcodeResults(*argument, "frontBarcodeArray");
  parameters->backBarcodes = barcodeResults(*argument, "backBarcodeArray");
  const host::Value* processed = presentEntry(*argument, "isProcessed");
  parameters->isProcessed = processed && platform::boolValue(*processed);
  tvxExtractor_->extract(std::move(parameters));
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGOnDeviceIdExtraction::cancelOnDeviceExtraction(const host::Command& command) {
  if (command->arguments.empty())
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  tvxExtractor_->cancelExtraction();
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGOnDeviceIdExtraction::addListener(ListenerSlot<std::string>& slot,
                                            const host::Command& command, bool extractionListener) {
  keep(slot, command->callbackId);
  if (!command->callbackId) return;
  if (extractionListener) {
    tvxExtractor_->setDelegate(weak_from_this());
  } else {
    tvxExtractor_->setImageProcessingDelegate(weak_from_this());
  }
  delegate_.success(eventRegistered(), command->callbackId);
}

void tvxPGOnDeviceIdExtraction::removeListener(ListenerSlot<std::string>& slot,
                                               const host::Command& command) {
  slot.clear();
  delegate_.success(eventUnregistered(), command->callbackId);
}

void tvxPGOnDeviceIdExtraction::addOnDeviceExtractionListener(const host::Command& command) {
  addListener(extractionCallBackId_, command, true);
}
void tvxPGOnDeviceIdExtraction::removeOnDeviceExtractionListener(const host::Command& command) {
  removeListener(extractionCallBackId_, command);
}
void tvxPGOnDeviceIdExtraction::addFrontProcessedImageListener(const host::Command& command) {
  addListener(frontProcessedImageCallbackId_, command, false);
}
void tvxPGOnDeviceIdExtraction::removeFrontProcessedImageListener(const host::Command& command) {
  removeListener(frontProcessedImageCallbackId_, command);
}
void tvxPGOnDeviceIdExtraction::addBackProcessedImageListener(const host::Command& command) {
  addListener(backProcessedImageCallbackId_, command, false);
}
void tvxPGOnDeviceIdExtraction::removeBackProcessedImageListener(const host::Command& command) {
  removeListener(backProcessedImageCallbackId_, command);
}

void tvxPGOnDeviceIdExtraction::extractionResult(
    std::shared_ptr<const kit::TVXIDExtractionResult> result,
    std::optional<kit::ErrorObject> frontError, std::optional<kit::ErrorObject> backError) {
  const Presence::Visit visit(presence_);
  if (!visit) return;
  const std::optional<std::string> listener = extractionCallBackId_.get();
  if (!listener) return;
  // A back error alone is not reported; a front error counts only beside a back error or when
  // no barcode was read.
  if (frontError && (backError || !result || !result->isBarcodeRead)) {
    return delegate_.failure(
        host::Dictionary{{"extractionFrontError", getErrorDictionary(*frontError)}}, listener);
  }
  if (!result || result->fields.empty()) return;
  host::Dictionary event{{"extractionResults", getJSONDictionaryFromDataFields(result->fields)}};
  tvxImageArray& store = services_.imageArray();
  const auto storeImage = [&](const std::optional<kit::TVXImageField>& field, const char* key) {
    if (!field || !field->value) return;
    const std::string imageID = field->value->getImageID();
    store.addImageToDictionary(field->value);
    event.emplace(key, store.getImagePropertiesWithID(imageID));
  };
  storeImage(result->faceImageField, "faceImage");
  storeImage(result->signatureImageField, "signatureImage");
  delegate_.success(eventRaised(std::move(event)), listener);
}

void tvxPGOnDeviceIdExtraction::frontProcessedImage(std::shared_ptr<kit::tvxQAFImage> image) {
  processedImage(std::move(image), frontProcessedImageCallbackId_);
}

void tvxPGOnDeviceIdExtraction::backProcessedImage(std::shared_ptr<kit::tvxQAFImage> image) {
  processedImage(std::move(image), backProcessedImageCallbackId_);
}

// Stored at once, listener or not; the event goes from the main queue to the listener of then.
void tvxPGOnDeviceIdExtraction::processedImage(std::shared_ptr<kit::tvxQAFImage> image,
                                               const ListenerSlot<std::string>& slot) {
  const Presence::Visit visit(presence_);
  if (!visit || !image) return;
  const std::string imageID = image->getImageID();
  services_.imageArray().addImageToDictionary(std::move(image));
  if (!slot.isSet()) return;
  services_.platform().mainQueue().async([self = shared_from_this(), imageID, &slot] {
    const Presence::Visit answering(self->presence_);
    if (!answering) return;
    const std::optional<std::string> listener = slot.get();
    if (!listener) return;
    self->delegate_.success(
        eventRaised(self->services_.imageArray().getImagePropertiesWithID(imageID)), listener);
  });
}

}  // namespace webshell::bridge
