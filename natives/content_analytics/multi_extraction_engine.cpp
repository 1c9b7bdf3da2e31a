// The natives of com.tavex.android.jnx.content_analytics.MultiExtractionEngine.

#include "vel/content_analytics/extraction/multi/multi_extraction_engine.h"

#include "natives/support/guard.h"
#include "natives/support/handles.h"
#include "natives/support/jni_base.h"

using namespace tavex::natives;
using tavex::vel::configuration::Configuration;
using tavex::vel::content_analytics::extraction::MultiExtractionEngine;
using tavex::vel::document::Document;

namespace {

HandleField<MultiExtractionEngine> engineOf;

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_content_1analytics_MultiExtractionEngine_nativeStaticInitializer(
    JNIEnv* env, jclass type) {
  return cacheIds(env, [&] { engineOf.bind(env, type, "m_ptr"); });
}

JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_content_1analytics_MultiExtractionEngine_nativeCreate(JNIEnv* env,
                                                                                 jobject) {
  return guarded(env, [] { return newHandle<MultiExtractionEngine>(); });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_content_1analytics_MultiExtractionEngine_nativeDispose(JNIEnv* env,
                                                                                  jobject self) {
  engineOf.dispose(env, self);
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_content_1analytics_MultiExtractionEngine_nativeInitialize(
    JNIEnv* env, jobject self, jlong configuration, jstring section) {
  guarded(env, kLoggedWithoutName, [&] {
    engineOf(env, self).initialize(fromHandle<Configuration>(configuration),
                                   jstring_to_wstring(env, section));
  });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_content_1analytics_MultiExtractionEngine_nativeExtract(JNIEnv* env,
                                                                                  jobject self,
                                                                                  jlong document) {
  return guarded(env, kLoggedWithoutName, [&] {
    return static_cast<jboolean>(engineOf(env, self).extract(fromHandle<Document>(document)));
  });
}

}  // extern "C"
