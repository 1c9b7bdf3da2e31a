// The stand-in kit's scripted extraction, chip reader and glare remover. Each records every value
// passed in the call log and answers the outcome a test queued; unscripted, each reports "not
// available": the ID extractor as both errors, the quick extractor as its error, the chip reader
// as its code, the glare remover as its code and a glare fraction that is no number.
//
// The ID extractor's projects are named REGION_IDTypeN ("US_IDType0") for the regions "US",
// "CANADA", "LATIN_AMERICA", "EUROPE", "ASIA", "AUSTRALIA" and "AFRICA" (0 to 6) and ID types 0
// and 1, but for "AFRICA" of type 1, which has none.
#pragma once

#include <functional>
#include <mutex>

#include "webshellplugin/kit/glare_remover.h"
#include "webshellplugin/kit/id_extraction.h"
#include "webshellplugin/kit/nfc.h"
#include "webshellplugin/kit/projects.h"
#include "webshellplugin/kit/quick_extractor.h"

namespace webshell::standin {

struct Scripts;
using ImageMaker = std::function<std::shared_ptr<kit::tvxQAFImage>(platform::PlatformImage)>;

struct IDExtractionOutcome {
  std::shared_ptr<const kit::TVXIDExtractionResult> result;
  std::optional<kit::ErrorObject> frontError, backError;
  // Reported as processed images before the result.
  std::optional<platform::PlatformImage> frontProcessed, backProcessed;
};

struct QuickExtractionOutcome {
  std::optional<std::vector<kit::TVXDataField>> fields;
  std::optional<platform::PlatformImage> face;
  std::optional<kit::ErrorObject> error;
};

struct NfcReadOutcome {
  std::shared_ptr<const kit::TVXTagData> tag;
  int errorCode = 0;
};

struct NfcVerifyOutcome {
  bool valid = true;
  int errorCode = 0;
};

struct GlareRemovalOutcome {
  int errorCode = 0;
  std::optional<platform::PlatformImage> picture;
};

kit::Text projectNameForRegion(int region, int idType);

class IDExtractor : public kit::tvxQAPIDExtractor {
 public:
  IDExtractor(Scripts& scripts, ImageMaker makeImage)
      : scripts_(scripts), makeImage_(std::move(makeImage)) {}
  void setDelegate(std::weak_ptr<kit::tvxQAPIDExtractorDelegate> delegate) override;
  void setImageProcessingDelegate(
      std::weak_ptr<kit::tvxQAPIDImageProcessingDelegate> delegate) override;
  void extract(std::shared_ptr<const kit::TVXIDExtractionParameters> parameters) override;
  void cancelExtraction() override;

 private:
  Scripts& scripts_;
  const ImageMaker makeImage_;
  std::mutex mutex_;
  std::weak_ptr<kit::tvxQAPIDExtractorDelegate> delegate_;
  std::weak_ptr<kit::tvxQAPIDImageProcessingDelegate> imageDelegate_;
};

class QuickExtractor : public kit::TVXQuickExtractor {
 public:
  QuickExtractor(Scripts& scripts, ImageMaker makeImage)
      : scripts_(scripts), makeImage_(std::move(makeImage)) {}
  void processImage(std::shared_ptr<kit::tvxQAFImage> image, Handler handler) override;

 private:
  Scripts& scripts_;
  const ImageMaker makeImage_;
};

class NfcReader : public kit::TVXNFCTagReader {
 public:
  explicit NfcReader(Scripts& scripts) : scripts_(scripts) {}
  void readTagWithParameters(std::shared_ptr<const kit::TVXNFCTagParameters> parameters,
                             ReadHandler handler) override;
  void verifyDocumentSecurityObject(std::vector<std::uint8_t> documentSecurityObject,
                                    const std::string& masterListUrl,
                                    VerifyHandler handler) override;

 private:
  Scripts& scripts_;
};

class GlareRemover : public kit::tvxQAFGlareRemover {
 public:
  GlareRemover(Scripts& scripts, ImageMaker makeImage)
      : scripts_(scripts), makeImage_(std::move(makeImage)) {}
  std::shared_ptr<kit::tvxQAFImage> removeGlare(
      const std::vector<std::shared_ptr<kit::tvxQAFImage>>& images, int& errorCode) override;
  double getGlareFraction(std::shared_ptr<kit::tvxQAFImage> image) override;

 private:
  Scripts& scripts_;
  const ImageMaker makeImage_;
};

}  // namespace webshell::standin
