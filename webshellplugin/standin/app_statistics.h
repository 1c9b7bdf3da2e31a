// The stand-in kit's working statistics recorder. While recording, sessions and their events
// become records in memory, one row of text each; "ramSize" is the bytes of those rows. Writing
// appends them to the store file, one comma-separated line each (sequence, device ID, kind,
// session key and two details), and empties memory; purging empties both. Naming a store file
// that exists keeps its rows. An export streams the store file's rows as SQL text (format 0: one
// CREATE TABLE and one INSERT per row) or as the comma-separated rows under a header line
// (format 1); it takes its target's place only once it is whole.
//
// Writes and exports report progress 0 and 50 as in progress and 100 as complete, on the
// calling thread. Writes, purges and exports of the store file run one at a time, each on the
// store named when it was called; naming a new store waits for none of them. A write that fails
// leaves the store file as it was and keeps its rows in memory; on a store that may only grow,
// which refuses the trim, the rows that went out stay there and leave memory, a row that lacks
// only its line break among them, a torn tail of the next may stay, and the next write begins on
// a new line. Crossing a threshold (RAM after a record, file after a write; 0 is none) tells
// the delegate on the calling thread, with no lock held. Defaults: thresholds of 1 MiB for the
// file and 64 KiB for memory, no store file and no device ID.
#pragma once

#include <mutex>
#include <vector>

#include "webshellplugin/kit/app_statistics.h"

namespace webshell::standin {

class AppStatistics : public kit::tvxQAMAppStatistics {
 public:
  void setDelegate(std::weak_ptr<kit::tvxQAMAppStatisticsDelegate> delegate) override;
  int startRecord() override;
  int stopRecord() override;
  bool isRecording() override;
  int writeToFile() override;
  int purge() override;
  int initAppStats(const std::string& absolutePath) override;
  int exportWithFormat(const std::string& absolutePath, int format) override;
  int beginSession(const std::string& sessionKey,
                   const std::optional<std::string>& category) override;
  int logSessionEvent(const kit::tvxQAMAppStatsSessionEvent& event) override;
  int endSession(bool success, const std::optional<std::string>& description) override;
  void setDeviceID(const std::string& deviceID) override;
  void setFileSizeThreshold(int bytes) override;
  void setRamSizeThreshold(int bytes) override;
  int fileSizeThreshold() override;
  int ramSizeThreshold() override;
  std::int64_t fileSize() override;
  std::int64_t ramSize() override;
  std::optional<std::string> filePath() override;
  std::optional<std::string> deviceID() override;

 private:
  int record(const char* kind, const std::string& first, const std::string& second);
  std::shared_ptr<kit::tvxQAMAppStatisticsDelegate> delegate();
  using Report = void (kit::tvxQAMAppStatisticsDelegate::*)(int, int, int, const std::string&);
  void report(Report event, int status, int progress, int code);

  // Held by each write, purge and export from its start to its end, so that none of them sees
  // another half done.
  std::mutex fileMutex_;
  std::mutex mutex_;
  std::weak_ptr<kit::tvxQAMAppStatisticsDelegate> delegate_;
  bool recording_ = false;
  std::optional<std::string> deviceID_, filePath_, session_;
  int fileSizeThreshold_ = 1 << 20;
  int ramSizeThreshold_ = 64 << 10;
  std::vector<std::string> rows_;
  std::int64_t ramSize_ = 0;
  std::int64_t sequence_ = 0;
};

}  // namespace webshell::standin
