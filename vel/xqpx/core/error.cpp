/*
 * Builds the library's exception and raises it. Both error() overloads end in the one taking an
 * Exception, which writes a line to standard error and the Android log, passes the optional
 * debugger stop and then throws. The text that what() returns is composed earlier, when the
 * exception is constructed, through format().
 */
#include "vel/xqpx/core/error.h"

#include <android/log.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace tavex::vel::core {
namespace {

std::atomic<bool> g_breakOnError = false;

constexpr size_t kFirstFormatBytes = 1024;
constexpr size_t kErrorLineBytes = 65536;
constexpr char kLogTag[] = "tavex::vel::error()";

// Formats into 1024 bytes first and retries with a larger buffer until the text and its terminator
// fit. A text of 3000 characters gives wanted = 3001, and the next buffer has max(2048, 3001) =
// 3001 bytes.
std::string vformat(const char* pattern, va_list arguments) {
  std::vector<char> buffer(kFirstFormatBytes, '\0');
  for (;;) {
    va_list attempt;
    // vsnprintf uses up the list it is given, so each attempt works on its own copy.
    va_copy(attempt, arguments);
    const int needed = std::vsnprintf(buffer.data(), buffer.size(), pattern, attempt);
    va_end(attempt);
    if (needed >= 0 && static_cast<size_t>(needed) < buffer.size()) return buffer.data();
    const size_t wanted = needed >= 0 ? static_cast<size_t>(needed) + 1 : 0;
    buffer.assign(std::max(2 * buffer.size(), wanted), '\0');
  }
}

// Where a debugger stops when breaking on errors is switched on; it does nothing itself.
[[gnu::noinline]] void breakOnError() { asm volatile(""); }

}  // namespace

Exception::Exception(int code, std::string description, std::string function, std::string file,
                     int line)
    : code(code),
      description(std::move(description)),
      function(std::move(function)),
      file(std::move(file)),
      line(line) {
  // The message is a stored text: code that later changes a public field must call formatMessage()
  // again for what() to show it.
  formatMessage();
}

void Exception::formatMessage() {
  message = function.empty()
                ? format("%s:%d: error: (%d) %s\n", file.c_str(), line, code, description.c_str())
                : format("%s:%d: error: (%d) %s in function %s\n", file.c_str(), line, code,
                         description.c_str(), function.c_str());
}

std::string format(const char* pattern, ...) {
  va_list arguments;
  va_start(arguments, pattern);
  std::string text = vformat(pattern, arguments);
  va_end(arguments);
  return text;
}

void error(const Exception& exception) {
  std::vector<char> line(kErrorLineBytes);
  // Text beyond 65535 characters is cut off in the log line; the thrown exception keeps it whole.
  std::snprintf(line.data(), line.size(), "Tavex VEL Error: %s (%s) in %s, file %s, line %d",
                "Error", exception.description.c_str(),
                exception.function.empty() ? "unknown function" : exception.function.c_str(),
                exception.file.c_str(), exception.line);
  std::fprintf(stderr, "%s\n", line.data());
  std::fflush(stderr);
  // The line goes in as an argument, not as the pattern, so a percent sign in a description is
  // printed as it is.
  __android_log_print(ANDROID_LOG_ERROR, kLogTag, "%s", line.data());
  if (g_breakOnError.load(std::memory_order_relaxed)) breakOnError();
  throw exception;
}

void error(int code, const std::string& description, const char* function, const char* file,
           int line) {
  // A null function name becomes an empty string, which the message leaves out and the log line
  // shows as "unknown function".
  error(Exception(code, description, function != nullptr ? function : "", file, line));
}

bool setBreakOnError(bool value) { return g_breakOnError.exchange(value); }

}  // namespace tavex::vel::core
