#include "natives/support/guard.h"

#include <new>
#include <string>
#include <string_view>

#include "jnx/utilities/log.h"
#include "natives/support/jni_base.h"

namespace tavex::natives {
namespace {

void raise(JNIEnv* env, const char* nativeName, const char* text) noexcept {
  jnx::base::throwJavaException(env, text);
  // The library is silent unless a native's contract names a log line.
  if (nativeName == nullptr || std::string_view(nativeName) == kUnlogged) return;
  try {
    const std::string line = std::string("Exception: <") + text + ">";
    jnx::base::android::logDebug(nativeName == kLoggedWithoutName ? line
                                                                  : nativeName + (" " + line));
  } catch (const std::bad_alloc&) {
    // Only the log line is lost.
  }
}

}  // namespace

void raiseInJava(JNIEnv* env, const char* nativeName) noexcept {
  if (env->ExceptionCheck()) return;
  try {
    throw;
  } catch (const std::exception& error) {
    raise(env, nativeName, error.what());
  } catch (...) {
    raise(env, nativeName, "unknown exception");
  }
}

}  // namespace tavex::natives
