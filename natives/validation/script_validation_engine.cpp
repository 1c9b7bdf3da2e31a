// The natives of com.tavex.android.jnx.validation.ScriptValidationEngine.

#include "vel/validation/script/script_validation_engine.h"

#include "jnx/utilities/log.h"
#include "natives/support/handles.h"

using namespace tavex::natives;
using tavex::vel::configuration::Configuration;
using tavex::vel::document::Document;
using tavex::vel::validation::ScriptValidationEngine;

namespace {

using Phase = ScriptValidationEngine::ScriptErrors (ScriptValidationEngine::*)(Document&) const;

HandleField<ScriptValidationEngine> engineOf;

// A faulty script is logged, but does not fail the phase.
jboolean runPhase(JNIEnv* env, const char* logName, jobject self, Phase phase, jlong document) {
  return guarded(env, logName, [&] {
    for (const std::string& error : (engineOf(env, self).*phase)(fromHandle<Document>(document))) {
      tavex::jnx::base::android::logError("ScriptValidationEngine: " + error);
    }
    return true;
  });
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_validation_ScriptValidationEngine_nativeStaticInitializer(JNIEnv* env,
                                                                                     jclass type) {
  return cacheIds(env, [&] { engineOf.bind(env, type, "m_ptr"); });
}

JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_validation_ScriptValidationEngine_nativeCreate(JNIEnv* env, jobject) {
  return guarded(env, [] { return newHandle<ScriptValidationEngine>(); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_validation_ScriptValidationEngine_nativeDispose(
    JNIEnv* env, jobject self) {
  engineOf.dispose(env, self);
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_validation_ScriptValidationEngine_nativeInitialize(JNIEnv* env,
                                                                              jobject self,
                                                                              jlong configuration) {
  guarded(env, __func__,
          [&] { engineOf(env, self).initialize(fromHandle<Configuration>(configuration)); });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_validation_ScriptValidationEngine_nativePreValidateDocument(
    JNIEnv* env, jobject self, jlong document) {
  return runPhase(env, __func__, self, &ScriptValidationEngine::preValidate, document);
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_validation_ScriptValidationEngine_nativeValidateDocument(
    JNIEnv* env, jobject self, jlong document) {
  return runPhase(env,
                  "Java_com_tavex_android_jnx_validation_ScriptValidationEngine_nativeValidate",
                  self, &ScriptValidationEngine::validate, document);
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_validation_ScriptValidationEngine_nativePostValidateDocument(
    JNIEnv* env, jobject self, jlong document) {
  return runPhase(env, __func__, self, &ScriptValidationEngine::postValidate, document);
}

}  // extern "C"
