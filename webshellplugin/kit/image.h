// The capture kit's image: a picture held as a bitmap, as a file, as an encoded buffer or as
// several of these, with what the kit knows about it. Safe to call from any thread.
//
// Codes are the kit's error codes, 0 for success (see `tvxError`).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "webshellplugin/host/value.h"
#include "webshellplugin/kit/barcode_result.h"
#include "webshellplugin/kit/enums.h"
#include "webshellplugin/kit/profiles.h"
#include "webshellplugin/kit/quick_analysis.h"
#include "webshellplugin/platform/image.h"

namespace webshell::kit {

// The kit's code for a file it could not write; the plugin answers it too for a file written at a
// private name that could not be put at the page's path.
constexpr int kFileWriteFailedCode = 20482;
// The kit's code for a file it could not delete; the plugin answers it too for a delete whose
// file an earlier delete had already taken by its turn.
constexpr int kFileDeleteFailedCode = 20490;

class tvxQAFImage {
 public:
  virtual ~tvxQAFImage() = default;

  virtual std::string getImageID() const = 0;
  virtual int imageWidth() const = 0;
  virtual int imageHeight() const = 0;
  virtual std::optional<std::string> imageSourceID() const = 0;
  virtual std::optional<host::Value> imageMetaData() const = 0;
  virtual double imageGPSLat() const = 0;
  virtual double imageGPSLon() const = 0;
  virtual std::optional<std::string> getFilePath() const = 0;  // absolute
  virtual std::shared_ptr<const tvxQAFImageProfile> basicSettingsProfileUsed() const = 0;
  virtual std::shared_ptr<const tvxQAFImageProfile> imagePerfectionProfileUsed() const = 0;
  virtual int imageRepresentation() const = 0;  // an `ImageRepresentation`
  virtual int fileRepresentation() const = 0;   // a `FileRepresentation`
  virtual std::int64_t imageFileBufferSize() const = 0;
  virtual tvxQAFQuickAnalysisFeedback imageQuickAnalysisFeedback() const = 0;
  virtual double attitudePitch() const = 0;
  virtual double attitudeRoll() const = 0;
  virtual bool isAttitudeValid() const = 0;
  virtual std::optional<std::string> imageTag() const = 0;
  virtual int imageDPI() const = 0;
  virtual int jpegQuality() const = 0;  // 0 to 100
  virtual std::optional<host::Value> imageCreateDateTime() const = 0;
  virtual int imageMimeType() const = 0;  // a `MimeType`
  virtual std::vector<tvxQAFBarCodeResult> imageBarCodes() const = 0;
  virtual std::optional<host::Value> classificationResults() const = 0;

  virtual void setImageMimeType(int mimeType) = 0;
  virtual void setImageTag(std::string tag) = 0;
  virtual void setImageCreateDateTime(host::Value dateTime) = 0;
  virtual void setImageDPI(int dpi) = 0;
  virtual void setJpegQuality(int quality) = 0;

  // Names the file that `imageWriteToFile` writes and `imageReadFromFile` reads.
  virtual int specifyFilePath(const std::string& absolutePath) = 0;
  // Encodes the bitmap by the MIME type into the specified file.
  virtual int imageWriteToFile() = 0;
  // Decodes the file into the bitmap.
  virtual int imageReadFromFile() = 0;
  virtual int clearImageBitmap() = 0;
  // Deletes the file from disk and forgets its path.
  virtual int deleteFile() = 0;
  virtual int getImageSize() = 0;  // bytes, of the file when there is one, else of the bitmap

  // Encodes the bitmap by the MIME type into the image's file buffer.
  virtual int imageWriteToFileBuffer() = 0;
  virtual std::vector<std::uint8_t> getImageFileBuffer() const = 0;
  virtual void clearFileBuffer() = 0;

  virtual std::optional<platform::PlatformImage> getImageBitmap() const = 0;
};

}  // namespace webshell::kit
