// Native objects cross to Java as their addresses, in a long.
#pragma once

#include <jni.h>

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "natives/support/ids.h"

namespace tavex::natives {

// The handle of an object that stays with its present owner.
template <class Object>
jlong toHandle(const Object* object) {
  return static_cast<jlong>(reinterpret_cast<intptr_t>(object));
}

// The handle of a new object, which Java owns until it passes the handle to disposeHandle.
template <class Object, class... Arguments>
jlong newHandle(Arguments&&... arguments) {
  return toHandle(new Object(std::forward<Arguments>(arguments)...));
}

// Null for the handle 0.
template <class Object>
Object* pointerOf(jlong handle) {
  return reinterpret_cast<Object*>(static_cast<intptr_t>(handle));
}

// Throws std::runtime_error for the handle 0.
template <class Object>
Object& fromHandle(jlong handle) {
  if (handle == 0) throw std::runtime_error("The native object is null.");
  return *pointerOf<Object>(handle);
}

// The handle 0 is left alone.
template <class Object>
void disposeHandle(jlong handle) {
  delete pointerOf<Object>(handle);
}

// The long field, such as "m_ptr", in which the objects of a Java class keep their handle.
template <class Object>
class HandleField {
 public:
  // For the class's static initialiser.
  void bind(JNIEnv* env, jclass type, const char* name) { m_id = fieldId(env, type, name, "J"); }

  jlong get(JNIEnv* env, jobject owner) const {
    return owner != nullptr ? env->GetLongField(owner, m_id) : 0;
  }
  void set(JNIEnv* env, jobject owner, jlong handle) const {
    env->SetLongField(owner, m_id, handle);
  }

  // The owner's native object. Throws std::runtime_error when it has none.
  Object& operator()(JNIEnv* env, jobject owner) const {
    return fromHandle<Object>(get(env, owner));
  }

  // Deletes the native object, if any. Clearing the field is left to Java.
  void dispose(JNIEnv* env, jobject owner) const { disposeHandle<Object>(get(env, owner)); }

 private:
  jfieldID m_id = nullptr;
};

}  // namespace tavex::natives
