/*
 * Formats a message into a fixed buffer where needed and writes it to standard error, if the
 * environment asks for it.
 */
#include <android/log.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr int kDropped = -1;
constexpr int kLongestFormattedLine = 1024;  // Bytes, as on a phone.

char priorityLetter(int priority) {
  // Priorities outside the range take the nearest letter: 0 gives V, 9 gives F, and
  // ANDROID_LOG_WARN gives index 5 - 2 = 3, W.
  return "VDIWEF"[std::clamp<int>(priority, ANDROID_LOG_VERBOSE, ANDROID_LOG_FATAL) -
                  ANDROID_LOG_VERBOSE];
}

}  // namespace

int __android_log_write(int priority, const char* tag, const char* text) {
  if (std::getenv("DOCSIGHT_LOG") == nullptr) return kDropped;
  const char* end = std::string_view(text).ends_with('\n') ? "" : "\n";
  // One call holds the stream's lock throughout, so lines of different threads never mix.
  const int written = std::fprintf(stderr, "%c/%s: %s%s", priorityLetter(priority), tag, text, end);
  return written < 0 ? kDropped : 1;
}

int __android_log_print(int priority, const char* tag, const char* format, ...) {
  char line[kLongestFormattedLine];
  va_list arguments;
  va_start(arguments, format);
  // A longer message is cut to 1023 bytes and a terminator; only a negative length, a formatting
  // error, drops it.
  const int length = std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  return length < 0 ? kDropped : __android_log_write(priority, tag, line);
}
