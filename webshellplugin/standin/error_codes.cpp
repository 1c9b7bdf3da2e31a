#include "webshellplugin/standin/error_codes.h"

#include <string_view>

namespace webshell::standin {

namespace {

struct ErrorText {
  int code;
  std::string_view message;
  std::string_view description;
};

constexpr ErrorText kErrors[] = {
    {kSuccess, "Success", "The operation completed successfully."},
    {kInvalidParameter, "Invalid parameter", "A value handed to the kit is out of its range."},
    {kFileWriteFailed, "Unable to write file", "The image file could not be written."},
    {kProcessorBusy, "Image processor is busy", "The image processor is already processing."},
    {kNoBitmap, "No bitmap", "The image holds no bitmap to work on."},
    {kNoFilePath, "No file path", "No file path was specified for the image."},
    {kFileReadFailed, "Unable to read file", "The image file could not be read or decoded."},
    {kUnsupportedMimeType, "Unsupported MIME type", "The image's MIME type names no file format."},
    {kProcessingCancelled, "Processing cancelled", "The processing was cancelled before it ended."},
    {kQuickAnalysisNotAvailable, "Quick analysis not available",
     "Quick analysis is not available in this kit."},
    {kFileDeleteFailed, "Unable to delete file", "The image file could not be deleted."},
    {kNotAvailable, "Not available", "No outcome is scripted for this call of the stand-in kit."},
    {kProjectNotFound, "Project not found",
     "No bundle of that project, variant or version exists."},
    {kBundleUnreadable, "Bundle unreadable", "The bundle file could not be read."},
    {kInvalidName, "Invalid name",
     "A project, variant or version name is missing or names a path."},
    {kNotRecording, "Not recording", "The recorder is not recording."},
    {kNoStoreFile, "No store file", "No statistics store file was set."},
    {kStatisticsFileFailed, "Statistics file failed",
     "The statistics file could not be written or read."},
};

constexpr ErrorText kUnknown = {-1, "Unknown error", "The kit has no text for this error code."};

const ErrorText& find(int code) {
  for (const ErrorText& error : kErrors) {
    if (error.code == code) return error;
  }
  return kUnknown;
}

}  // namespace

std::string ErrorTable::findErrMsg(int code) { return std::string(find(code).message); }
std::string ErrorTable::findErrDesc(int code) { return std::string(find(code).description); }

}  // namespace webshell::standin
