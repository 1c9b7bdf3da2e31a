// The front end's ways into Java: texts and lists of texts, objects and method calls. Each takes
// the environment of the current thread from the recorded virtual machine, or before that from
// the native's own, and throws JavaExceptionPending when Java raises.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace tavex::field_harvest {

// Recorded by NativeLibrary.initialize; null until then.
extern JavaVM* javaVm;

JNIEnv* currentEnv(JNIEnv* nativesOwn);

// Through UTF-8, so that characters beyond the first plane arrive whole.
jstring toJavaString(JNIEnv* env, const std::wstring& text);
// One wide character per UTF-16 unit: surrogate pairs stay two.
std::wstring toWString(JNIEnv* env, jstring text);
// A java.util.ArrayList of the texts, in order.
jobject toJavaStringList(JNIEnv* env, const std::vector<std::wstring>& texts);

// `arguments` must have the JNI types of the constructor's or method's signature.
template <class... Arguments>
jobject newJavaObject(JNIEnv* env, const char* className, const char* signature,
                      Arguments... arguments);
template <class... Arguments>
void callVoidMethod(JNIEnv* env, jobject object, const char* name, const char* signature,
                    Arguments... arguments);

}  // namespace tavex::field_harvest

#include "field_harvest/jni/java_bridge.inl"
