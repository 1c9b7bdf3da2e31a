// The stand-in kit's working image. It holds a bitmap, a written file and an encoded buffer in
// any combination, under one lock, since removal can race an export.
//
// New images have the MIME type MIMETYPE_UNKNOWN, dpi 0, JPEG quality 90 and no profiles.
// `specifyFilePath` names the file that a write writes and a read reads: an image without a file
// has a file path (and the file representation) once `imageWriteToFile` or `imageReadFromFile`
// has worked, and one with a file has it at the named path at once. A write encodes by the MIME
// type: JPEG at the image's quality, PNG, or TIFF.
#pragma once

#include <mutex>

#include "webshellplugin/kit/image.h"
#include "webshellplugin/platform/image_codec.h"

namespace webshell::standin {

class Image : public kit::tvxQAFImage {
 public:
  Image(std::string imageID, platform::ImageCodec& codec, platform::PlatformImage bitmap);

  std::string getImageID() const override { return imageID_; }
  int imageWidth() const override;
  int imageHeight() const override;
  std::optional<std::string> imageSourceID() const override;
  std::optional<host::Value> imageMetaData() const override { return std::nullopt; }
  double imageGPSLat() const override { return 0; }
  double imageGPSLon() const override { return 0; }
  std::optional<std::string> getFilePath() const override;
  std::shared_ptr<const kit::tvxQAFImageProfile> basicSettingsProfileUsed() const override;
  std::shared_ptr<const kit::tvxQAFImageProfile> imagePerfectionProfileUsed() const override;
  int imageRepresentation() const override;
  int fileRepresentation() const override;
  std::int64_t imageFileBufferSize() const override;
  kit::tvxQAFQuickAnalysisFeedback imageQuickAnalysisFeedback() const override;
  double attitudePitch() const override { return 0; }
  double attitudeRoll() const override { return 0; }
  bool isAttitudeValid() const override { return false; }
  std::optional<std::string> imageTag() const override;
  int imageDPI() const override;
  int jpegQuality() const override;
  std::optional<host::Value> imageCreateDateTime() const override;
  int imageMimeType() const override;
  std::vector<kit::tvxQAFBarCodeResult> imageBarCodes() const override;
  std::optional<host::Value> classificationResults() const override { return std::nullopt; }

  void setImageMimeType(int mimeType) override;
  void setImageTag(std::string tag) override;
  void setImageCreateDateTime(host::Value dateTime) override;
  void setImageDPI(int dpi) override;
  void setJpegQuality(int quality) override;

  int specifyFilePath(const std::string& absolutePath) override;
  int imageWriteToFile() override;
  int imageReadFromFile() override;
  int clearImageBitmap() override;
  int deleteFile() override;
  int getImageSize() override;
  int imageWriteToFileBuffer() override;
  std::vector<std::uint8_t> getImageFileBuffer() const override;
  void clearFileBuffer() override;
  std::optional<platform::PlatformImage> getImageBitmap() const override;

  // What the kit's processor and analysis record on the images they make.
  void setSourceID(std::string sourceID);
  void setProfilesUsed(std::shared_ptr<const kit::tvxQAFImageProfile> basic,
                       std::shared_ptr<const kit::tvxQAFImageProfile> perfection);
  void setQuickAnalysisFeedback(kit::tvxQAFQuickAnalysisFeedback feedback);
  void setBarCodes(std::vector<kit::tvxQAFBarCodeResult> barcodes);

 private:
  // The bitmap's bytes in the file format of the MIME type; a code on failure.
  int encodeLocked(platform::EncodedBytes& bytes) const;

  const std::string imageID_;
  platform::ImageCodec& codec_;
  mutable std::mutex mutex_;
  std::optional<platform::PlatformImage> bitmap_;
  int width_ = 0, height_ = 0;
  std::optional<std::string> sourceID_;
  std::optional<std::string> specifiedPath_, filePath_;
  std::vector<std::uint8_t> fileBuffer_;
  int mimeType_ = 0;
  std::optional<std::string> tag_;
  std::optional<host::Value> createDateTime_;
  int dpi_ = 0;
  int jpegQuality_ = 90;
  std::shared_ptr<const kit::tvxQAFImageProfile> basicProfile_, perfectionProfile_;
  kit::tvxQAFQuickAnalysisFeedback feedback_;
  std::vector<kit::tvxQAFBarCodeResult> barcodes_;
};

}  // namespace webshell::standin
