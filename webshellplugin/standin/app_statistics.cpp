#include "webshellplugin/standin/app_statistics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "webshellplugin/platform/files.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::standin {

namespace {

constexpr const char* kHeader = "sequence,device,kind,session,first,second";
constexpr int kFailedStatus = 3;
// Written and exported rows go to their files in pieces of about this size.
constexpr std::size_t kChunkBytes = 64 << 10;

// A field of a comma-separated row: quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c == '\n' || c == '\r' ? ' ' : c;
  }
  return quoted + "\"";
}

// The fields of one row that `csvField` wrote.
std::vector<std::string> csvFields(const std::string& row) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::string sqlInsert(const std::string& row) {
  std::string statement = "INSERT INTO AppStats VALUES (";
  const std::vector<std::string> fields = csvFields(row);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) statement += ", ";
    statement += '\'';
    for (char c : fields[i]) statement += c == '\'' ? std::string("''") : std::string(1, c);
    statement += '\'';
  }
  return statement + ");";
}

std::int64_t sizeOf(const std::optional<std::string>& path) {
  std::error_code error;
  if (!path) return 0;
  const auto size = std::filesystem::file_size(*path, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

bool writeAll(int file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(file, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

// What an append left on the store: whether every row went out, and how many of the rows, from
// the first, the store holds whole.
struct Appended {
  bool written = false;
  std::size_t storedRows = 0;
};

// Whether the file's last byte ends a line: a write that failed and could not be trimmed may
// have left part of a row behind.
bool endsInLineBreak(int file, off_t size) {
  char last = '\n';
  return size == 0 || ::pread(file, &last, 1, size - 1) != 1 || last == '\n';
}

// The rows that lie in the first `appended` bytes of the lines that began at `start`. A row that
// lacks only its line break counts, as the file has it: the next write begins by closing its line.
std::size_t rowsWithin(const std::vector<std::string>& rows, std::size_t start,
                       std::int64_t appended) {
  std::size_t stored = 0;
  std::int64_t end = static_cast<std::int64_t>(start);
  for (const std::string& row : rows) {
    end += static_cast<std::int64_t>(row.size());
    if (end > appended) break;
    ++stored;
    ++end;
  }
  return stored;
}

// Appends the rows to the file at `path`, one line each, calling `halfway` once half of them are
// out. A write cut short (a full disk, a file size limit) is trimmed back to the length that the
// file had before it, so that the store holds each row of the write whole or not at all. Trimming
// needs no space and touches only this write's bytes, however large the store has grown: a whole
// new copy of the store would cost its size at every write, and as much again in free space.
// A store that refuses the trim (one that may only grow) keeps the rows that went out whole and a
// torn tail of the next; the next write begins on a line of its own.
template <typename Halfway>
Appended appendRows(const std::string& path, const std::vector<std::string>& rows,
                    Halfway halfway) {
  const int file = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (file < 0) return {};
  struct stat before {};
  if (::fstat(file, &before) != 0) {
    ::close(file);
    return {};
  }
  std::string pending = endsInLineBreak(file, before.st_size) ? "" : "\n";
  const std::size_t start = pending.size();
  bool written = true;
  for (std::size_t i = 0; written && i < rows.size(); ++i) {
    pending += rows[i];
    pending += '\n';
    if (pending.size() >= kChunkBytes) {
      written = writeAll(file, pending);
      pending.clear();
    }
    if (i == rows.size() / 2) halfway();
  }
  written = written && writeAll(file, pending);
  struct stat after {};
  const auto storedRows = [&](int statResult) {
    return statResult == 0 ? rowsWithin(rows, start, after.st_size - before.st_size) : 0;
  };
  Appended appended{written, written ? rows.size() : 0};
  if (!written && ::ftruncate(file, before.st_size) != 0)
    appended.storedRows = storedRows(::fstat(file, &after));
  if (::close(file) != 0 && written) {
    appended = {};
    if (::truncate(path.c_str(), before.st_size) != 0)
      appended.storedRows = storedRows(::stat(path.c_str(), &after));
  }
  return appended;
}

}  // namespace

void AppStatistics::setDelegate(std::weak_ptr<kit::tvxQAMAppStatisticsDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

std::shared_ptr<kit::tvxQAMAppStatisticsDelegate> AppStatistics::delegate() {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void AppStatistics::report(Report event, int status, int progress, int code) {
  if (auto listener = delegate()) ((*listener).*event)(status, progress, code, "");
}

int AppStatistics::startRecord() {
  std::lock_guard lock(mutex_);
  recording_ = true;
  return kSuccess;
}

int AppStatistics::stopRecord() {
  std::lock_guard lock(mutex_);
  recording_ = false;
  return kSuccess;
}

bool AppStatistics::isRecording() {
  std::lock_guard lock(mutex_);
  return recording_;
}

int AppStatistics::record(const char* kind, const std::string& first, const std::string& second) {
  std::int64_t size = 0;
  bool crossed = false;
  {
    std::lock_guard lock(mutex_);
    if (!recording_) return kNotRecording;
    std::string row = std::to_string(++sequence_) + "," + csvField(deviceID_.value_or("")) + "," +
                      kind + "," + csvField(session_.value_or("")) + "," + csvField(first) + "," +
                      csvField(second);
    ramSize_ += static_cast<std::int64_t>(row.size());
    rows_.push_back(std::move(row));
    size = ramSize_;
    crossed = ramSizeThreshold_ > 0 && ramSize_ > ramSizeThreshold_;
  }
  if (crossed) {
    if (auto listener = delegate()) listener->sizeThresholdReached(kit::kThresholdRam, size);
  }
  return kSuccess;
}

int AppStatistics::beginSession(const std::string& sessionKey,
                                const std::optional<std::string>& category) {
  {
    std::lock_guard lock(mutex_);
    if (!recording_) return kNotRecording;
    session_ = sessionKey;
  }
  return record("SessionBegin", category.value_or(""), "");
}

int AppStatistics::logSessionEvent(const kit::tvxQAMAppStatsSessionEvent& event) {
  return record("SessionEvent", event.type.value_or(""), event.response.value_or(""));
}

int AppStatistics::endSession(bool success, const std::optional<std::string>& description) {
  const int code = record("SessionEnd", success ? "1" : "0", description.value_or(""));
  if (code == kSuccess) {
    std::lock_guard lock(mutex_);
    session_.reset();
  }
  return code;
}

// Takes the rows out of memory and appends them to the store file named when it was called; a
// write that fails puts back
// the rows that the store does not hold whole, for the next write. The threshold is told once the
// store file is let go, so that no delivery of it holds up the store's other operations.
int AppStatistics::writeToFile() {
  const std::optional<std::string> path = filePath();
  std::int64_t size = 0;
  int threshold = 0;
  {
    std::lock_guard files(fileMutex_);
    std::vector<std::string> rows;
    {
      std::lock_guard lock(mutex_);
      threshold = fileSizeThreshold_;
      if (path) {
        rows.swap(rows_);
        ramSize_ = 0;
      }
    }
    const Report event = &kit::tvxQAMAppStatisticsDelegate::writeFileStatusEvent;
    if (!path) {
      report(event, kFailedStatus, 0, kNoStoreFile);
      return kNoStoreFile;
    }
    report(event, kit::kStatisticsInProgress, 0, kSuccess);
    const Appended appended =
        appendRows(*path, rows, [&] { report(event, kit::kStatisticsInProgress, 50, kSuccess); });
    if (!appended.written) {
      {
        std::lock_guard lock(mutex_);
        // Before the rows recorded meanwhile, so that the store keeps the order of recording.
        rows_.insert(rows_.begin(), rows.begin() + static_cast<std::ptrdiff_t>(appended.storedRows),
                     rows.end());
        ramSize_ = 0;
        for (const std::string& row : rows_) ramSize_ += static_cast<std::int64_t>(row.size());
      }
      report(event, kFailedStatus, 0, kStatisticsFileFailed);
      return kStatisticsFileFailed;
    }
    size = sizeOf(path);
    report(event, kit::kStatisticsComplete, 100, kSuccess);
  }
  if (threshold > 0 && size > threshold) {
    if (auto listener = delegate()) listener->sizeThresholdReached(kit::kThresholdFile, size);
  }
  return kSuccess;
}

int AppStatistics::purge() {
  const std::optional<std::string> path = filePath();
  std::lock_guard files(fileMutex_);
  {
    std::lock_guard lock(mutex_);
    rows_.clear();
    ramSize_ = 0;
  }
  if (path && !std::ofstream(*path, std::ios::trunc | std::ios::binary))
    return kStatisticsFileFailed;
  return kSuccess;
}

// A store that is there already keeps its rows, and the next write adds to them: an app names its
// store again at each launch, and only a purge empties it. A new store waits for no write, purge
// or export under way: each ends on the store file named when it was called.
int AppStatistics::initAppStats(const std::string& absolutePath) {
  platform::createParentFolders(absolutePath);
  if (!std::ofstream(absolutePath, std::ios::app | std::ios::binary)) return kStatisticsFileFailed;
  std::lock_guard lock(mutex_);
  filePath_ = absolutePath;
  return kSuccess;
}

// The export goes to a file of its own beside the target and takes the target's place only once
// it is whole: a failed export leaves the file that was there as it was, and nothing beside it.
int AppStatistics::exportWithFormat(const std::string& absolutePath, int format) {
  const std::optional<std::string> store = filePath();
  std::lock_guard files(fileMutex_);
  const Report event = &kit::tvxQAMAppStatisticsDelegate::exportStatusEvent;
  if (!store) {
    report(event, kFailedStatus, 0, kNoStoreFile);
    return kNoStoreFile;
  }
  report(event, kit::kStatisticsInProgress, 0, kSuccess);
  platform::createParentFolders(absolutePath);
  std::ifstream rows(*store, std::ios::binary);
  platform::FileReplacement out(absolutePath);
  std::string pending = format == kit::kExportSql
                            ? "CREATE TABLE IF NOT EXISTS AppStats (sequence, device, kind, "
                              "session, first, second);\n"
                            : std::string(kHeader) + '\n';
  bool written = true;
  const std::int64_t total = sizeOf(store);
  bool halfway = false;
  for (std::string row; written && std::getline(rows, row);) {
    pending += format == kit::kExportSql ? sqlInsert(row) : row;
    pending += '\n';
    if (pending.size() >= kChunkBytes) {
      written = out.write(pending);
      pending.clear();
    }
    if (!halfway && total > 0 && rows.tellg() * 2 >= total) {
      halfway = true;
      report(event, kit::kStatisticsInProgress, 50, kSuccess);
    }
  }
  if (!written || !out.write(pending) || !out.commit()) {
    report(event, kFailedStatus, 0, kStatisticsFileFailed);
    return kStatisticsFileFailed;
  }
  report(event, kit::kStatisticsComplete, 100, kSuccess);
  return kSuccess;
}

void AppStatistics::setDeviceID(const std::string& deviceID) {
  std::lock_guard lock(mutex_);
  deviceID_ = deviceID;
}

void AppStatistics::setFileSizeThreshold(int bytes) {
  std::lock_guard lock(mutex_);
  fileSizeThreshold_ = bytes;
}

void AppStatistics::setRamSizeThreshold(int bytes) {
  std::lock_guard lock(mutex_);
  ramSizeThreshold_ = bytes;
}

int AppStatistics::fileSizeThreshold() {
  std::lock_guard lock(mutex_);
  return fileSizeThreshold_;
}

int AppStatistics::ramSizeThreshold() {
  std::lock_guard lock(mutex_);
  return ramSizeThreshold_;
}

std::int64_t AppStatistics::fileSize() { return sizeOf(filePath()); }

std::int64_t AppStatistics::ramSize() {
  std::lock_guard lock(mutex_);
  return ramSize_;
}

std::optional<std::string> AppStatistics::filePath() {
  std::lock_guard lock(mutex_);
  return filePath_;
}

std::optional<std::string> AppStatistics::deviceID() {
  std::lock_guard lock(mutex_);
  return deviceID_;
}

}  // namespace webshell::standin
