// The one guard between C++ exceptions and Java. The body of every native runs inside it:
//
//   return guarded(env, [&] { return wstring_to_jstring(env, self(env, object).name()); });
#pragma once

#include <jni.h>

#include <exception>
#include <type_traits>

namespace tavex::natives {

// Unwinds to the guard when a call into Java has raised an exception, which then stays pending.
class JavaExceptionPending : public std::exception {
 public:
  const char* what() const noexcept override { return "A Java exception is pending."; }
};

// To follow every call that runs Java code or allocates in the virtual machine.
inline void check(JNIEnv* env) {
  if (env->ExceptionCheck()) throw JavaExceptionPending();
}

// The same for a call with a result: checked(env, env->NewObject(...)).
template <class Result>
Result checked(JNIEnv* env, Result result) {
  check(env);
  return result;
}

// As a `nativeName`: the exception goes to Java without a log line, as it does without a name.
inline constexpr char kUnlogged[] = "";

// As a `nativeName`: the log line is "Exception: <<text>>", without a name before it.
inline constexpr char kLoggedWithoutName[] = "Exception";

// Inside a handler: raises a RuntimeException with the text of the exception in flight, unless a
// Java exception is pending already. Only with a `nativeName` does it log, at debug priority,
// "<nativeName> Exception: <<text>>".
void raiseInJava(JNIEnv* env, const char* nativeName = nullptr) noexcept;

// Returns what `body` does. When it throws, Java gets the exception and 0, false or null.
template <class Body>
std::invoke_result_t<Body> guarded(JNIEnv* env, const char* nativeName, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    raiseInJava(env, nativeName);
    return std::invoke_result_t<Body>();
  }
}

template <class Body>
std::invoke_result_t<Body> guarded(JNIEnv* env, Body&& body) noexcept {
  return guarded(env, nullptr, body);
}

}  // namespace tavex::natives
