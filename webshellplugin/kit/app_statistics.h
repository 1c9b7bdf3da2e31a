// The capture kit's usage-statistics recorder, one per app: records sessions and their events in
// memory, writes them to its store file and exports the store. Operations return the kit's error
// code; progress and threshold crossings reach the delegate.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace webshell::kit {

// Progress statuses and threshold types as the delegate receives them.
constexpr int kStatisticsInProgress = 1;
constexpr int kStatisticsComplete = 2;
constexpr int kThresholdRam = 1;
constexpr int kThresholdFile = 2;

// Export formats.
constexpr int kExportSql = 0;
constexpr int kExportRows = 1;

struct tvxQAMAppStatsSessionEvent {
  std::optional<std::string> type, response;
};

class tvxQAMAppStatisticsDelegate {
 public:
  virtual ~tvxQAMAppStatisticsDelegate() = default;
  // The message is the kit's and is not relied on.
  virtual void writeFileStatusEvent(int status, int progress, int errorCode,
                                    const std::string& message) = 0;
  virtual void exportStatusEvent(int status, int progress, int errorCode,
                                 const std::string& message) = 0;
  virtual void sizeThresholdReached(int thresholdType, std::int64_t size) = 0;
};

class tvxQAMAppStatistics {
 public:
  virtual ~tvxQAMAppStatistics() = default;
  virtual void setDelegate(std::weak_ptr<tvxQAMAppStatisticsDelegate> delegate) = 0;

  virtual int startRecord() = 0;
  virtual int stopRecord() = 0;
  virtual bool isRecording() = 0;
  virtual int writeToFile() = 0;
  virtual int purge() = 0;
  virtual int initAppStats(const std::string& absolutePath) = 0;
  virtual int exportWithFormat(const std::string& absolutePath, int format) = 0;
  virtual int beginSession(const std::string& sessionKey,
                           const std::optional<std::string>& category) = 0;
  virtual int logSessionEvent(const tvxQAMAppStatsSessionEvent& event) = 0;
  virtual int endSession(bool success, const std::optional<std::string>& description) = 0;

  virtual void setDeviceID(const std::string& deviceID) = 0;
  virtual void setFileSizeThreshold(int bytes) = 0;
  virtual void setRamSizeThreshold(int bytes) = 0;
  virtual int fileSizeThreshold() = 0;
  virtual int ramSizeThreshold() = 0;
  virtual std::int64_t fileSize() = 0;
  virtual std::int64_t ramSize() = 0;
  virtual std::optional<std::string> filePath() = 0;
  virtual std::optional<std::string> deviceID() = 0;
};

}  // namespace webshell::kit
