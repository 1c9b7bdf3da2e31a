// The OCR front end's loggers and the writer of its dump files. Each log line is the local time,
// ":  ", the message and a line end, in UTF-8. Neither reports a failure to write.
#pragma once

#include <cstddef>
#include <string>

namespace tavex::field_harvest::logging {

class ILogger {
 public:
  virtual ~ILogger() = default;
  // One line, without its line end.
  virtual void log(const std::wstring& message) = 0;
};

class ITimestampLogger : public ILogger {
 public:
  // The local time as "%F %T" and six digits of microseconds: 2024-05-01 13:45:07.004211.
  static std::wstring timestamp();

 protected:
  // The UTF-8 bytes of the whole line.
  static std::string line(const std::wstring& message);
};

// Appends to a file, which it opens and closes for every line. Paths are taken as UTF-8.
class FileLogger : public ITimestampLogger {
 public:
  explicit FileLogger(std::wstring path) : m_path(std::move(path)) {}
  void log(const std::wstring& message) override;

 private:
  std::wstring m_path;
};

// Writes to the Android log, tag "FHV", at debug priority.
class StdoutLogger : public ITimestampLogger {
 public:
  void log(const std::wstring& message) override;
};

class DataDumper {
 public:
  virtual ~DataDumper() = default;
  // Replaces the file at `path`, taken as UTF-8, with `size` bytes.
  virtual void dump(const void* data, size_t size, const std::wstring& path);
};

}  // namespace tavex::field_harvest::logging
