// A local reference that is dropped at the end of its scope, since a native may hold only a few.
#pragma once

#include <jni.h>

#include <utility>

namespace tavex::natives {

template <class Reference>
class LocalRef {
 public:
  LocalRef(JNIEnv* env, Reference reference) : m_env(env), m_reference(reference) {}
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  ~LocalRef() {
    if (m_reference != nullptr) m_env->DeleteLocalRef(m_reference);
  }

  Reference get() const { return m_reference; }
  // Hands the reference on, as to Java.
  Reference release() { return std::exchange(m_reference, nullptr); }

 private:
  JNIEnv* m_env;
  Reference m_reference;
};

}  // namespace tavex::natives
