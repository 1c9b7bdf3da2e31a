// The system log for hosts that are not Android. It is silent unless DOCSIGHT_LOG is set in the
// environment; then each call writes one whole line to standard error. Any thread may call it.
#pragma once

extern "C" {

enum android_LogPriority {
  ANDROID_LOG_VERBOSE = 2,
  ANDROID_LOG_DEBUG,
  ANDROID_LOG_INFO,
  ANDROID_LOG_WARN,
  ANDROID_LOG_ERROR,
  ANDROID_LOG_FATAL,
};

// Both return 1 when the line was written and a negative number when it was dropped.
int __android_log_write(int priority, const char* tag, const char* text);
int __android_log_print(int priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
}
