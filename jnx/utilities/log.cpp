/*
 * Passes lines to Android's system log under one tag, at the priority that belongs to the function
 * called.
 */
#include "jnx/utilities/log.h"

#include <android/log.h>

namespace tavex::jnx::base::android {
namespace {

// The line is an argument and not the format, so percent signs in it are printed as they stand.
void write(android_LogPriority priority, const std::string& line) {
  __android_log_print(priority, "Tavex", "%s", line.c_str());
}

}  // namespace

void logDebug(const std::string& line) { write(ANDROID_LOG_DEBUG, line); }
void logInfo(const std::string& line) { write(ANDROID_LOG_INFO, line); }
void logError(const std::string& line) { write(ANDROID_LOG_ERROR, line); }

}  // namespace tavex::jnx::base::android
