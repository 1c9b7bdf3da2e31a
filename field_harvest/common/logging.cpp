#include "field_harvest/common/logging.h"

#include <android/log.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "jnx/utilities/io.h"

namespace tavex::field_harvest::logging {
namespace {

using jnx::utilities::Io;

constexpr char kLogTag[] = "FHV";
constexpr long long kMicrosecondsPerSecond = 1000000;

}  // namespace

std::wstring ITimestampLogger::timestamp() {
  const long long now = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  const std::time_t seconds = static_cast<std::time_t>(now / kMicrosecondsPerSecond);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  const size_t length = std::strftime(text, sizeof text, "%F %T", &local);
  char micros[16];
  const int microsLength =
      std::snprintf(micros, sizeof micros, ".%06lld", now % kMicrosecondsPerSecond);
  return std::wstring(text, text + length) + std::wstring(micros, micros + microsLength);
}

std::string ITimestampLogger::line(const std::wstring& message) {
  return Io::toUTF8(timestamp() + L":  " + message + L"\n");
}

void FileLogger::log(const std::wstring& message) {
  std::ofstream file(Io::toUTF8(m_path), std::ios::binary | std::ios::app);
  if (file) file << line(message);
}

void StdoutLogger::log(const std::wstring& message) {
  __android_log_write(ANDROID_LOG_DEBUG, kLogTag, line(message).c_str());
}

void DataDumper::dump(const void* data, size_t size, const std::wstring& path) {
  std::ofstream file(Io::toUTF8(path), std::ios::binary | std::ios::trunc);
  if (file) file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace tavex::field_harvest::logging
