// Look-ups of Java classes, fields and methods, which a class's static initialiser makes once:
//
//   return cacheIds(env, [&] {
//     ids.status = fieldId(env, type, "m_rc", "I");
//     ids.page = JavaClass(env, "com/tavex/android/jnx/document/Page", "(JZ)V");
//   });
//
// A look-up that fails throws JavaExceptionPending.
#pragma once

#include <jni.h>

#include "natives/support/guard.h"

namespace tavex::natives {

// The result of a static initialiser: false, with Java's exception pending, if a look-up failed.
template <class LookUps>
jboolean cacheIds(JNIEnv* env, LookUps&& lookUps) noexcept {
  return guarded(env, [&] {
    lookUps();
    return true;
  });
}

// The ids of a platform class, looked up on first use. `Ids` is a struct that opens with a
// JNIEnv*, which only the initialisers of its other members may use.
template <class Ids>
const Ids& cachedIds(JNIEnv* env) {
  static const Ids ids{env};
  return ids;
}

// A global reference, which lasts as long as the process.
jclass globalClass(JNIEnv* env, const char* name);

jfieldID fieldId(JNIEnv* env, jclass type, const char* name, const char* signature);
jfieldID staticFieldId(JNIEnv* env, jclass type, const char* name, const char* signature);
jmethodID methodId(JNIEnv* env, jclass type, const char* name, const char* signature);
jmethodID staticMethodId(JNIEnv* env, jclass type, const char* name, const char* signature);

// A class whose objects the natives build, with the constructor that they use.
class JavaClass {
 public:
  JavaClass() = default;
  JavaClass(JNIEnv* env, const char* name, const char* constructorSignature = "()V")
      : m_type(globalClass(env, name)),
        m_constructor(methodId(env, m_type, "<init>", constructorSignature)) {}

  jclass type() const { return m_type; }

  // The arguments must have the JNI types of the constructor's signature.
  template <class... Arguments>
  jobject create(JNIEnv* env, Arguments... arguments) const {
    return checked(env, env->NewObject(m_type, m_constructor, arguments...));
  }

 private:
  jclass m_type = nullptr;
  jmethodID m_constructor = nullptr;
};

}  // namespace tavex::natives
