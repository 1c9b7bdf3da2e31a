#include "natives/support/guard.h"

#include <new>

#include "jnx/utilities/log.h"
#include "natives/support/jni_base.h"

namespace tavex::natives {
namespace {

void raise(JNIEnv* env, const char* text) noexcept {
  jnx::base::throwJavaException(env, text);
  try {
    jnx::base::android::logError(text);
  } catch (const std::bad_alloc&) {
    // Only the log line is lost.
  }
}

}  // namespace

void raiseInJava(JNIEnv* env) noexcept {
  if (env->ExceptionCheck()) return;
  try {
    throw;
  } catch (const std::exception& error) {
    raise(env, error.what());
  } catch (...) {
    raise(env, "unknown exception");
  }
}

}  // namespace tavex::natives
