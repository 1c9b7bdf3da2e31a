#include "webshellplugin/standin/image.h"

#include <filesystem>

#include "webshellplugin/kit/enums.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::standin {

Image::Image(std::string imageID, platform::ImageCodec& codec, platform::PlatformImage bitmap)
    : imageID_(std::move(imageID)), codec_(codec) {
  width_ = bitmap.width();
  height_ = bitmap.height();
  if (!bitmap.empty()) bitmap_ = std::move(bitmap);
}

int Image::imageWidth() const {
  std::lock_guard lock(mutex_);
  return width_;
}

int Image::imageHeight() const {
  std::lock_guard lock(mutex_);
  return height_;
}

std::optional<std::string> Image::imageSourceID() const {
  std::lock_guard lock(mutex_);
  return sourceID_;
}

std::optional<std::string> Image::getFilePath() const {
  std::lock_guard lock(mutex_);
  return filePath_;
}

std::shared_ptr<const kit::tvxQAFImageProfile> Image::basicSettingsProfileUsed() const {
  std::lock_guard lock(mutex_);
  return basicProfile_;
}

std::shared_ptr<const kit::tvxQAFImageProfile> Image::imagePerfectionProfileUsed() const {
  std::lock_guard lock(mutex_);
  return perfectionProfile_;
}

int Image::imageRepresentation() const {
  std::lock_guard lock(mutex_);
  const bool hasFile = filePath_ || !fileBuffer_.empty();
  if (bitmap_) return hasFile ? kit::IMAGE_REP_BOTH : kit::IMAGE_REP_BITMAP;
  return hasFile ? kit::IMAGE_REP_FILE : kit::IMAGE_REP_NONE;
}

int Image::fileRepresentation() const {
  std::lock_guard lock(mutex_);
  if (filePath_) return kit::FILE_STORED;
  return fileBuffer_.empty() ? kit::FILE_REP_UNKNOWN : kit::FILE_BUFFERED;
}

std::int64_t Image::imageFileBufferSize() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::int64_t>(fileBuffer_.size());
}

kit::tvxQAFQuickAnalysisFeedback Image::imageQuickAnalysisFeedback() const {
  std::lock_guard lock(mutex_);
  return feedback_;
}

std::optional<std::string> Image::imageTag() const {
  std::lock_guard lock(mutex_);
  return tag_;
}

int Image::imageDPI() const {
  std::lock_guard lock(mutex_);
  return dpi_;
}

int Image::jpegQuality() const {
  std::lock_guard lock(mutex_);
  return jpegQuality_;
}

std::optional<host::Value> Image::imageCreateDateTime() const {
  std::lock_guard lock(mutex_);
  return createDateTime_;
}

int Image::imageMimeType() const {
  std::lock_guard lock(mutex_);
  return mimeType_;
}

std::vector<kit::tvxQAFBarCodeResult> Image::imageBarCodes() const {
  std::lock_guard lock(mutex_);
  return barcodes_;
}

void Image::setImageMimeType(int mimeType) {
  std::lock_guard lock(mutex_);
  mimeType_ = mimeType;
}

void Image::setImageTag(std::string tag) {
  std::lock_guard lock(mutex_);
  tag_ = std::move(tag);
}

void Image::setImageCreateDateTime(host::Value dateTime) {
  std::lock_guard lock(mutex_);
  createDateTime_ = std::move(dateTime);
}

void Image::setImageDPI(int dpi) {
  std::lock_guard lock(mutex_);
  dpi_ = dpi;
}

void Image::setJpegQuality(int quality) {
  std::lock_guard lock(mutex_);
  jpegQuality_ = quality;
}

int Image::specifyFilePath(const std::string& absolutePath) {
  if (absolutePath.empty()) return kInvalidParameter;
  std::lock_guard lock(mutex_);
  specifiedPath_ = absolutePath;
  // An image that has a file has it at the named path from now on: the kit reads it there.
  if (filePath_) filePath_ = absolutePath;
  return kSuccess;
}

int Image::encodeLocked(platform::EncodedBytes& bytes) const {
  if (!bitmap_) return kNoBitmap;
  switch (mimeType_) {
    case kit::MIMETYPE_JPEG:
      bytes = codec_.encode(*bitmap_, platform::ImageFileFormat::Jpeg, jpegQuality_ / 100.0);
      break;
    case kit::MIMETYPE_PNG:
      bytes = codec_.encode(*bitmap_, platform::ImageFileFormat::Png, 0);
      break;
    case kit::MIMETYPE_TIFF:
      bytes = codec_.encode(*bitmap_, platform::ImageFileFormat::Tiff, 0);
      break;
    default:
      return kUnsupportedMimeType;
  }
  return bytes.empty() ? kFileWriteFailed : kSuccess;
}

int Image::imageWriteToFile() {
  std::lock_guard lock(mutex_);
  if (!specifiedPath_) return kNoFilePath;
  platform::EncodedBytes bytes;
  if (const int code = encodeLocked(bytes); code != kSuccess) return code;
  if (!platform::writeWholeFile(*specifiedPath_, bytes)) return kFileWriteFailed;
  filePath_ = specifiedPath_;
  return kSuccess;
}

int Image::imageReadFromFile() {
  std::lock_guard lock(mutex_);
  const std::optional<std::string> path = filePath_ ? filePath_ : specifiedPath_;
  if (!path) return kNoFilePath;
  std::optional<platform::PlatformImage> picture = codec_.loadFile(*path);
  if (!picture) return kFileReadFailed;
  width_ = picture->width();
  height_ = picture->height();
  bitmap_ = std::move(picture);
  filePath_ = path;
  return kSuccess;
}

int Image::clearImageBitmap() {
  std::lock_guard lock(mutex_);
  bitmap_.reset();
  return kSuccess;
}

int Image::deleteFile() {
  std::lock_guard lock(mutex_);
  if (!filePath_) return kNoFilePath;
  const bool removed = platform::removeFile(*filePath_);
  filePath_.reset();
  specifiedPath_.reset();
  return removed ? kSuccess : kFileDeleteFailed;
}

int Image::getImageSize() {
  std::lock_guard lock(mutex_);
  if (filePath_) {
    std::error_code error;
    const auto size = std::filesystem::file_size(*filePath_, error);
    if (!error) return static_cast<int>(std::min<std::uintmax_t>(size, INT32_MAX));
  }
  if (!bitmap_) return 0;
  return static_cast<int>(std::min<std::size_t>(bitmap_->stride() * bitmap_->height(), INT32_MAX));
}

int Image::imageWriteToFileBuffer() {
  std::lock_guard lock(mutex_);
  platform::EncodedBytes bytes;
  if (const int code = encodeLocked(bytes); code != kSuccess) return code;
  fileBuffer_ = std::move(bytes);
  return kSuccess;
}

std::vector<std::uint8_t> Image::getImageFileBuffer() const {
  std::lock_guard lock(mutex_);
  return fileBuffer_;
}

void Image::clearFileBuffer() {
  std::lock_guard lock(mutex_);
  fileBuffer_.clear();
  fileBuffer_.shrink_to_fit();
}

std::optional<platform::PlatformImage> Image::getImageBitmap() const {
  std::lock_guard lock(mutex_);
  return bitmap_;
}

void Image::setSourceID(std::string sourceID) {
  std::lock_guard lock(mutex_);
  sourceID_ = std::move(sourceID);
}

void Image::setProfilesUsed(std::shared_ptr<const kit::tvxQAFImageProfile> basic,
                            std::shared_ptr<const kit::tvxQAFImageProfile> perfection) {
  std::lock_guard lock(mutex_);
  basicProfile_ = std::move(basic);
  perfectionProfile_ = std::move(perfection);
}

void Image::setQuickAnalysisFeedback(kit::tvxQAFQuickAnalysisFeedback feedback) {
  std::lock_guard lock(mutex_);
  feedback_ = std::move(feedback);
}

void Image::setBarCodes(std::vector<kit::tvxQAFBarCodeResult> barcodes) {
  std::lock_guard lock(mutex_);
  barcodes_ = std::move(barcodes);
}

}  // namespace webshell::standin
