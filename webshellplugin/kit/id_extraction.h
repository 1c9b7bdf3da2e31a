// The capture kit's on-device ID extractor: reads the fields of an identity document from front
// and back images and barcodes already read, with the extraction project of a region and ID type
// that a project provider loads. It reports on a kit thread through two delegates: the result
// with a front and a back error, and the processed images on the way.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "webshellplugin/kit/barcode_result.h"
#include "webshellplugin/kit/error_object.h"
#include "webshellplugin/kit/image.h"
#include "webshellplugin/kit/quick_extraction.h"

namespace webshell::kit {

struct TVXIDExtractionParameters {
  int idType = 0;
  std::string projectName;
  std::shared_ptr<tvxQAFImage> frontImage, backImage;  // none when not given
  std::vector<tvxQAFBarCodeResult> frontBarcodes, backBarcodes;
  bool isProcessed = false;
  bool extractFaceImage = false;
  bool extractSignatureImage = false;
};

struct TVXImageField {
  std::shared_ptr<tvxQAFImage> value;
};

struct TVXIDExtractionResult {
  bool isBarcodeRead = false;
  std::vector<TVXDataField> fields;
  std::optional<TVXImageField> faceImageField, signatureImageField;
};

class tvxQAPIDExtractorDelegate {
 public:
  virtual ~tvxQAPIDExtractorDelegate() = default;
  virtual void extractionResult(std::shared_ptr<const TVXIDExtractionResult> result,
                                std::optional<ErrorObject> frontError,
                                std::optional<ErrorObject> backError) = 0;
};

class tvxQAPIDImageProcessingDelegate {
 public:
  virtual ~tvxQAPIDImageProcessingDelegate() = default;
  virtual void frontProcessedImage(std::shared_ptr<tvxQAFImage> image) = 0;
  virtual void backProcessedImage(std::shared_ptr<tvxQAFImage> image) = 0;
};

class tvxQAPIDExtractor {
 public:
  virtual ~tvxQAPIDExtractor() = default;
  // Neither delegate is owned.
  virtual void setDelegate(std::weak_ptr<tvxQAPIDExtractorDelegate> delegate) = 0;
  virtual void setImageProcessingDelegate(
      std::weak_ptr<tvxQAPIDImageProcessingDelegate> delegate) = 0;
  virtual void extract(std::shared_ptr<const TVXIDExtractionParameters> parameters) = 0;
  virtual void cancelExtraction() = 0;
};

}  // namespace webshell::kit
