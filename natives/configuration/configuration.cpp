// The natives of com.tavex.android.jnx.configuration.Configuration.

#include "vel/configuration/configuration.h"

#include "natives/support/handles.h"
#include "natives/support/java_values.h"
#include "natives/support/jni_base.h"

using namespace tavex::natives;
using tavex::vel::configuration::Configuration;

namespace {

// Leads from a Java object to its native Configuration by way of the field m_ptr. The natives that
// work on an existing object share it, so it has to be bound before any of them runs.
HandleField<Configuration> configurationOf;

}  // namespace

extern "C" {

// Has to run before the natives that use configurationOf; the result tells Java what cacheIds()
// reported.
JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_configuration_Configuration_nativeStaticInitializer(JNIEnv* env,
                                                                               jclass type) {
  return cacheIds(env, [&] { configurationOf.bind(env, type, "m_ptr"); });
}

// Returns the handle of a new configuration but does not write m_ptr, as the Java object is not
// even named here. Storing the handle is up to the caller.
JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_configuration_Configuration_nativeCreate(JNIEnv* env, jobject) {
  return guarded(env, [] { return newHandle<Configuration>(); });
}

// The counterpart of nativeCreate() and the last call in an object's life, since the other natives
// need the configuration that is given up here.
JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_configuration_Configuration_nativeDispose(JNIEnv* env, jobject self) {
  configurationOf.dispose(env, self);
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_configuration_Configuration_nativeLoadFromFile(
    JNIEnv* env, jobject self, jstring fileName) {
  // The file name is converted inside the lambda, so that guarded() covers the conversion as well
  // as the loading. The natives below keep to the same pattern.
  guarded(env, [&] { configurationOf(env, self).load(jstring_to_wstring(env, fileName)); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_configuration_Configuration_nativeLoadFromString(
    JNIEnv* env, jobject self, jstring xml) {
  guarded(env, [&] { configurationOf(env, self).loadFromString(jstring_to_wstring(env, xml)); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_configuration_Configuration_nativeSaveToFile(
    JNIEnv* env, jobject self, jstring fileName) {
  guarded(env, [&] { configurationOf(env, self).saveToFile(jstring_to_wstring(env, fileName)); });
}

JNIEXPORT jstring JNICALL Java_com_tavex_android_jnx_configuration_Configuration_nativeSaveToString(
    JNIEnv* env, jobject self) {
  // The Java string is also made within guarded(), whose result is passed on as the native's own.
  return guarded(
      env, [&] { return wstring_to_jstring(env, configurationOf(env, self).saveToString()); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_configuration_Configuration_nativeSetStringValue(
    JNIEnv* env, jobject self, jstring key, jstring value) {
  guarded(env, [&] {
    // Both arguments are converted before the setter is entered, so an exception from either
    // conversion leaves the configuration as it was.
    configurationOf(env, self).setWStringValue(jstring_to_wstring(env, key),
                                               jstring_to_wstring(env, value));
  });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_configuration_Configuration_nativeSetBoolValue(
    JNIEnv* env, jobject self, jstring key, jboolean value) {
  guarded(env,
          [&] { configurationOf(env, self).setBoolValue(jstring_to_wstring(env, key), value); });
}

// Only the value goes back to Java; the type is fetched because getTypeAndValue() delivers both.
// Java cannot tell an absent key from one with an empty value, since the same empty text is
// converted in both cases.
JNIEXPORT jstring JNICALL
Java_com_tavex_android_jnx_configuration_Configuration_nativeGetStringValue(JNIEnv* env,
                                                                            jobject self,
                                                                            jstring key) {
  return guarded(env, [&] {
    std::string type;
    std::wstring value;  // Stays empty for an absent key.
    configurationOf(env, self).getTypeAndValue(jstring_to_wstring(env, key), type, value);
    return wstring_to_jstring(env, value);
  });
}

JNIEXPORT jobject JNICALL
Java_com_tavex_android_jnx_configuration_Configuration_nativeGetStringValues(JNIEnv* env,
                                                                             jobject self,
                                                                             jstring key) {
  return guarded(env, [&] {
    // A local object that holds the values while newList() turns them one by one into Java
    // strings. The list that Java receives is separate, so changes to it do not reach the
    // configuration.
    const auto values = configurationOf(env, self).getWStringValues(jstring_to_wstring(env, key));
    return newList(env, ListClass::kArrayList, values,
                   [&](const std::wstring& value) { return wstring_to_jstring(env, value); });
  });
}

}  // extern "C"
