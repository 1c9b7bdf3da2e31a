#include "natives/support/ids.h"

#include <new>

#include "natives/support/local_ref.h"

namespace tavex::natives {

jclass globalClass(JNIEnv* env, const char* name) {
  const LocalRef local(env, checked(env, env->FindClass(name)));
  const jobject global = env->NewGlobalRef(local.get());
  if (global == nullptr) throw std::bad_alloc();
  return static_cast<jclass>(global);
}

jfieldID fieldId(JNIEnv* env, jclass type, const char* name, const char* signature) {
  return checked(env, env->GetFieldID(type, name, signature));
}

jfieldID staticFieldId(JNIEnv* env, jclass type, const char* name, const char* signature) {
  return checked(env, env->GetStaticFieldID(type, name, signature));
}

jmethodID methodId(JNIEnv* env, jclass type, const char* name, const char* signature) {
  return checked(env, env->GetMethodID(type, name, signature));
}

jmethodID staticMethodId(JNIEnv* env, jclass type, const char* name, const char* signature) {
  return checked(env, env->GetStaticMethodID(type, name, signature));
}

}  // namespace tavex::natives
