#include "webshellplugin/standin/extraction.h"

#include <limits>
#include <string_view>

#include "webshellplugin/standin/error_codes.h"
#include "webshellplugin/standin/kit_scripts.h"

namespace webshell::standin {

namespace {

constexpr std::string_view kRegionNames[] = {"US",   "CANADA",    "LATIN_AMERICA", "EUROPE",
                                             "ASIA", "AUSTRALIA", "AFRICA"};
constexpr int kRegionWithoutSecondType = 6;

host::Value imageID(const std::shared_ptr<kit::tvxQAFImage>& image) {
  return image ? host::Value(image->getImageID()) : host::Value();
}

host::Array barcodeValues(const std::vector<kit::tvxQAFBarCodeResult>& barcodes) {
  host::Array values;
  for (const auto& barcode : barcodes) {
    values.emplace_back(
        host::Array{barcode.value, barcode.type, barcode.dataFormat, barcode.direction});
  }
  return values;
}

}  // namespace

kit::Text projectNameForRegion(int region, int idType) {
  const bool known = region >= 0 && region < static_cast<int>(std::size(kRegionNames)) &&
                     (idType == 0 || idType == 1);
  if (!known || (region == kRegionWithoutSecondType && idType == 1)) return std::nullopt;
  return std::string(kRegionNames[region]) + "_IDType" + std::to_string(idType);
}

void IDExtractor::setDelegate(std::weak_ptr<kit::tvxQAPIDExtractorDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

void IDExtractor::setImageProcessingDelegate(
    std::weak_ptr<kit::tvxQAPIDImageProcessingDelegate> delegate) {
  std::lock_guard lock(mutex_);
  imageDelegate_ = std::move(delegate);
}

void IDExtractor::extract(std::shared_ptr<const kit::TVXIDExtractionParameters> parameters) {
  const kit::TVXIDExtractionParameters& p = *parameters;
  scripts_.calls.record("idExtractor.extract",
                        {p.idType, p.projectName, imageID(p.frontImage), imageID(p.backImage),
                         barcodeValues(p.frontBarcodes), barcodeValues(p.backBarcodes),
                         p.isProcessed, p.extractFaceImage, p.extractSignatureImage});
  IDExtractionOutcome outcome = scripts_.idExtraction.next().value_or(
      IDExtractionOutcome{nullptr, notAvailable(), notAvailable()});
  std::weak_ptr<kit::tvxQAPIDExtractorDelegate> delegate;
  std::weak_ptr<kit::tvxQAPIDImageProcessingDelegate> imageDelegate;
  {
    std::lock_guard lock(mutex_);
    delegate = delegate_;
    imageDelegate = imageDelegate_;
  }
  scripts_.thread.post([this, delegate, imageDelegate, outcome = std::move(outcome)] {
    if (auto images = imageDelegate.lock()) {
      if (outcome.frontProcessed) images->frontProcessedImage(makeImage_(*outcome.frontProcessed));
      if (outcome.backProcessed) images->backProcessedImage(makeImage_(*outcome.backProcessed));
    }
    if (auto listener = delegate.lock())
      listener->extractionResult(outcome.result, outcome.frontError, outcome.backError);
  });
}

void IDExtractor::cancelExtraction() { scripts_.calls.record("idExtractor.cancel", {}); }

void QuickExtractor::processImage(std::shared_ptr<kit::tvxQAFImage> image, Handler handler) {
  scripts_.calls.record("quickExtractor.processImage", {imageID(image)});
  QuickExtractionOutcome outcome = scripts_.quickExtraction.next().value_or(
      QuickExtractionOutcome{std::nullopt, std::nullopt, notAvailable()});
  scripts_.thread.post([this, handler = std::move(handler), outcome = std::move(outcome)] {
    handler(outcome.fields, outcome.face ? makeImage_(*outcome.face) : nullptr, outcome.error);
  });
}

void NfcReader::readTagWithParameters(std::shared_ptr<const kit::TVXNFCTagParameters> parameters,
                                      ReadHandler handler) {
  const auto text = [](const std::optional<std::string>& value) {
    return value ? host::Value(*value) : host::Value();
  };
  scripts_.calls.record("nfc.readTag", {text(parameters->idNumber), text(parameters->dateOfBirth),
                                        text(parameters->expirationDate)});
  NfcReadOutcome outcome = scripts_.nfcRead.next().value_or(NfcReadOutcome{nullptr, kNotAvailable});
  scripts_.thread.post([handler = std::move(handler), outcome = std::move(outcome)] {
    handler(outcome.tag, outcome.errorCode);
  });
}

void NfcReader::verifyDocumentSecurityObject(std::vector<std::uint8_t> documentSecurityObject,
                                             const std::string& masterListUrl,
                                             VerifyHandler handler) {
  scripts_.calls.record("nfc.verify",
                        {host::Bytes(std::move(documentSecurityObject)), masterListUrl});
  NfcVerifyOutcome outcome =
      scripts_.nfcVerify.next().value_or(NfcVerifyOutcome{false, kNotAvailable});
  scripts_.thread.post(
      [handler = std::move(handler), outcome] { handler(outcome.valid, outcome.errorCode); });
}

std::shared_ptr<kit::tvxQAFImage> GlareRemover::removeGlare(
    const std::vector<std::shared_ptr<kit::tvxQAFImage>>& images, int& errorCode) {
  host::Array ids;
  for (const auto& image : images) ids.push_back(imageID(image));
  scripts_.calls.record("glare.removeGlare", {std::move(ids)});
  GlareRemovalOutcome outcome =
      scripts_.glareRemoval.next().value_or(GlareRemovalOutcome{kNotAvailable, std::nullopt});
  errorCode = outcome.errorCode;
  return errorCode == kSuccess && outcome.picture ? makeImage_(*outcome.picture) : nullptr;
}

double GlareRemover::getGlareFraction(std::shared_ptr<kit::tvxQAFImage> image) {
  scripts_.calls.record("glare.getGlareFraction", {imageID(image)});
  return scripts_.glareFraction.next().value_or(std::numeric_limits<double>::quiet_NaN());
}

}  // namespace webshell::standin
