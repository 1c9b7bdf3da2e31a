// The stand-in kit's error codes and their texts, our own. Every code that the table lacks
// answers one text for unknown codes.
#pragma once

#include "webshellplugin/kit/errors.h"
#include "webshellplugin/kit/image.h"

namespace webshell::standin {

enum ErrorCode : int {
  kSuccess = 0,
  kInvalidParameter = 20481,
  kFileWriteFailed = kit::kFileWriteFailedCode,
  kProcessorBusy = 20483,
  kNoBitmap = 20484,
  kNoFilePath = 20485,
  kFileReadFailed = 20486,
  kUnsupportedMimeType = 20487,
  kProcessingCancelled = 20488,
  kQuickAnalysisNotAvailable = 20489,
  kFileDeleteFailed = 20490,
  kNotAvailable = 20491,
  kProjectNotFound = 20492,
  kBundleUnreadable = 20493,
  kInvalidName = 20494,
  kNotRecording = 20495,
  kNoStoreFile = 20496,
  kStatisticsFileFailed = 20497,
};

class ErrorTable : public kit::tvxError {
 public:
  std::string findErrMsg(int code) override;
  std::string findErrDesc(int code) override;
};

}  // namespace webshell::standin
