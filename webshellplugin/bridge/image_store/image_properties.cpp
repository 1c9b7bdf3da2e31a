// The image-properties dictionary and the forms inside it.
#include "webshellplugin/bridge/corner_dictionary.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/coercions.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/platform/platform.h"

namespace webshell::bridge {

namespace {

void putIfGiven(host::Dictionary& properties, const char* key, std::optional<host::Value> value) {
  if (value) properties.emplace(key, std::move(*value));
}

host::Dictionary feedbackDictionary(const kit::tvxQAFQuickAnalysisFeedback& feedback) {
  return {{"blurry", feedback.isBlurry},
          {"overSaturated", feedback.isOverSaturated},
          {"underSaturated", feedback.isUnderSaturated},
          {"BoundingTetragon", cornerDictionary(feedback.tetragonCorners, CornerNumbers::Single)}};
}

// The properties of an image, or of none: "width" holds the height and "height" the width, and
// "outputColor" the text of the file buffer's size, as pages rely on.
host::Dictionary describe(const tvxImageArray& store, const std::string& imageID,
                          const kit::tvxQAFImage* image, std::optional<std::string> filePath) {
  host::Dictionary properties;
  const std::int64_t bufferSize = image ? image->imageFileBufferSize() : 0;
  properties.emplace("ID", imageID);
  properties.emplace("width", image ? image->imageHeight() : 0);
  properties.emplace("height", image ? image->imageWidth() : 0);
  properties.emplace("latitude", image ? image->imageGPSLat() : 0.0);
  properties.emplace("longitude", image ? image->imageGPSLon() : 0.0);
  properties.emplace("representation", tvxHelperMethods::getQAFImageRepresentation(
                                           image ? image->imageRepresentation() : 0));
  properties.emplace("fileRep", tvxHelperMethods::getQAFFileRepresentation(
                                    image ? image->fileRepresentation() : 0));
  properties.emplace("imageFileBufferSize", platform::saturatingInt32(bufferSize));
  properties.emplace("QuickAnalysisFeedback",
                     feedbackDictionary(image ? image->imageQuickAnalysisFeedback()
                                              : kit::tvxQAFQuickAnalysisFeedback{}));
  properties.emplace("pitch", image ? image->attitudePitch() : 0.0);
  properties.emplace("roll", image ? image->attitudeRoll() : 0.0);
  properties.emplace("dpi", static_cast<double>(image ? image->imageDPI() : 0));
  properties.emplace("jpegQuality", image ? image->jpegQuality() : 0);
  properties.emplace("outputColor", std::to_string(bufferSize));
  properties.emplace("mimeType",
                     tvxHelperMethods::getQAFImageMimeType(image ? image->imageMimeType() : 0));
  properties.emplace(
      "barcodes",
      image ? store.converttvxQAFBarCodeResultToAnObject(image->imageBarCodes()) : host::Array{});
  properties.emplace("isAttitudeValid", image ? image->isAttitudeValid() : false);
  if (!image) return properties;

  putIfGiven(properties, "srcID", image->imageSourceID());
  putIfGiven(properties, "metaData", image->imageMetaData());
  if (filePath) properties.emplace("filePath", std::move(*filePath));
  if (auto profile = image->basicSettingsProfileUsed()) {
    properties.emplace("basicSettingsProfileUsed", store.convertImageProfiletoDict(*profile));
  }
  if (auto profile = image->imagePerfectionProfileUsed()) {
    properties.emplace("perfectProfileUsed", store.convertImageProfiletoDict(*profile));
  }
  putIfGiven(properties, "tag", image->imageTag());
  putIfGiven(properties, "createDateTime", image->imageCreateDateTime());
  putIfGiven(properties, "classificationResults", image->classificationResults());
  return properties;
}

// Whether the image is held as a file follows the file the page's view gives it, where the kit
// has not yet caught up with the actions sent: a write that gives it one, a delete that takes it.
void followFile(host::Dictionary& properties, bool hasFile) {
  const host::Value* fileRep =
      properties.at("fileRep").asString() ? &properties.at("fileRep") : nullptr;
  const bool kitHasFile = fileRep && tvxHelperMethods::fileRepresentationFromString(
                                         *fileRep->asString()) == kit::FILE_STORED;
  if (hasFile == kitHasFile) return;
  const host::Value& representation = properties.at("representation");
  const int held = tvxHelperMethods::imageRepresentationFromString(
      representation.asString() ? *representation.asString() : "");
  const bool bitmap = held == kit::IMAGE_REP_BITMAP || held == kit::IMAGE_REP_BOTH;
  const int shown = bitmap ? (hasFile ? kit::IMAGE_REP_BOTH : kit::IMAGE_REP_BITMAP)
                           : (hasFile ? kit::IMAGE_REP_FILE : kit::IMAGE_REP_NONE);
  properties.insert_or_assign("representation", tvxHelperMethods::getQAFImageRepresentation(shown));
  properties.insert_or_assign("fileRep", tvxHelperMethods::getQAFFileRepresentation(
                                             hasFile ? kit::FILE_STORED : kit::FILE_REP_UNKNOWN));
}

}  // namespace

host::Dictionary tvxImageArray::getImagePropertiesWithID(const std::string& imageID) const {
  const std::shared_ptr<kit::tvxQAFImage> image = getImageObjectWithID(imageID);
  // A file at a private name, which a write is filling, is no page's: the page hears of it once
  // it has been put at the page's path.
  std::optional<std::string> filePath = image ? image->getFilePath() : std::nullopt;
  if (filePath &&
      platform::leadsIntoPrivateFolder(*filePath, services_.platform().paths().temporary()))
    filePath.reset();
  return describe(*this, imageID, image.get(), relativeImagePathFromAbsolute(filePath));
}

host::Dictionary tvxImageArray::kitProperties(const std::string& imageID,
                                              const kit::tvxQAFImage& image) const {
  return describe(*this, imageID, &image, std::nullopt);
}

// The file is the one the page's actions gave the image, and the values it set stand over the
// kit's until the kit has taken them.
std::optional<host::Dictionary> tvxImageArray::pageProperties(const std::string& imageID) const {
  std::lock_guard lock(storeMutex_);
  const auto found = view_.find(imageID);
  if (found == view_.end()) return std::nullopt;
  const PageImage& view = found->second;
  host::Dictionary properties = view.finished;
  for (const auto& [key, value] : view.set) properties.insert_or_assign(key, value.second);
  properties.erase("filePath");
  if (view.file) {
    properties.emplace("filePath", *relativeImagePathFromAbsolute(view.file));
  }
  followFile(properties, view.file.has_value());
  properties.insert_or_assign("ID", imageID);
  return properties;
}

// The basic profile as texts: numbers as values, not option names, and edges in "%f" form.
host::Dictionary tvxImageArray::convertImageProfiletoDict(
    const kit::tvxQAFImageProfile& profile) const {
  if (auto* basic = dynamic_cast<const kit::tvxQAFBasicSettingsProfile*>(&profile)) {
    return {
        {"inputDocLongEdge", platform::fixedText(basic->inputDocLongEdge)},
        {"inputDocShortEdge", platform::fixedText(basic->inputDocShortEdge)},
        {"rotateType", std::to_string(basic->doRotate)},
        {"doDeskew", basic->doDeskew ? "1" : "0"},
        {"cropType", std::to_string(basic->doCrop)},
        {"outputDPI", std::to_string(basic->outputDPI)},
        {"outputBitDepth", std::to_string(basic->outputBitDepth)},
        {"BoundingTetragon", cornerDictionary(basic->croppingTetragon, CornerNumbers::FixedText)}};
  }
  host::Dictionary dictionary;
  if (auto* perfection = dynamic_cast<const kit::tvxQAFImagePerfectionProfile*>(&profile)) {
    if (perfection->name) dictionary.emplace("name", *perfection->name);
    if (perfection->ipOperations) dictionary.emplace("ipOperations", *perfection->ipOperations);
    if (perfection->ipOperationsFilePath) {
      dictionary.emplace("ipOperationsFilePath", *perfection->ipOperationsFilePath);
    }
  }
  return dictionary;
}

host::Array tvxImageArray::converttvxQAFBarCodeResultToAnObject(
    const std::vector<kit::tvxQAFBarCodeResult>& results) const {
  host::Array barcodes;
  barcodes.reserve(results.size());
  for (const kit::tvxQAFBarCodeResult& result : results) {
    barcodes.emplace_back(host::Dictionary{
        {"type", tvxHelperMethods::getBarcodeTypeFromEnum(result.type)},
        {"BoundingTetragon",
         tvxHelperMethods::getBoundingBoxDictionaryFromBoundingBox(result.boundingBox)},
        {"dataFormat", tvxHelperMethods::getBarcodeDataFormatFromEnum(result.dataFormat)},
        {"direction", tvxHelperMethods::getBarcodeDirectionFromEnum(result.direction)},
        {"value", result.value},
    });
  }
  return barcodes;
}

}  // namespace webshell::bridge
