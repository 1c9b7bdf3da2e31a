// The templates of java_bridge.h.
#pragma once

#include "natives/support/guard.h"
#include "natives/support/local_ref.h"

namespace tavex::field_harvest {

template <class... Arguments>
jobject newJavaObject(JNIEnv* env, const char* className, const char* signature,
                      Arguments... arguments) {
  const natives::LocalRef type(env, natives::checked(env, env->FindClass(className)));
  const jmethodID constructor =
      natives::checked(env, env->GetMethodID(type.get(), "<init>", signature));
  return natives::checked(env, env->NewObject(type.get(), constructor, arguments...));
}

template <class... Arguments>
void callVoidMethod(JNIEnv* env, jobject object, const char* name, const char* signature,
                    Arguments... arguments) {
  const natives::LocalRef type(env, env->GetObjectClass(object));
  const jmethodID method = natives::checked(env, env->GetMethodID(type.get(), name, signature));
  env->CallVoidMethod(object, method, arguments...);
  natives::check(env);
}

}  // namespace tavex::field_harvest
