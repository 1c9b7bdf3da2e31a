// The natives of com.tavex.android.jnx.validation.MultiValidationEngine.

#include "vel/validation/multi_validation_engine.h"

#include "jnx/qpxwrapper/qpx.h"
#include "jnx/qpxwrapper/qpx_image.h"
#include "natives/support/bitmap_frames.h"
#include "natives/support/handles.h"
#include "natives/support/java_values.h"
#include "natives/support/jni_base.h"

using namespace tavex::natives;
using tavex::jnx::qpxwrapper::native::Qpx;
using tavex::jnx::qpxwrapper::native::QpxImage;
using tavex::vel::configuration::Configuration;
using tavex::vel::document::Document;
using tavex::vel::validation::MultiValidationEngine;

namespace {

// The names under which three of the natives log their failures.
constexpr char kGetName[] =
    "Java_com_tavex_android_jnx_validation_MultiValidationEngine_nativeGetName";
constexpr char kGetIsValid[] =
    "Java_com_tavex_android_jnx_validation_MultiValidationEngine_nativeGetIsValid";

HandleField<MultiValidationEngine> engineOf;

// Java always runs the full pass.
bool validate(MultiValidationEngine& engine, jlong document, const cv::Mat& image) {
  engine.validate(fromHandle<Document>(document), image, false);
  return engine.getIsValid();
}

// Over the image's own pixels.
cv::Mat matrixOf(const QpxImage& image) {
  cv::Mat matrix;
  const int status = image.toMat(matrix, false);
  if (status < 0) throw std::runtime_error(Qpx::error(status));
  return matrix;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_validation_MultiValidationEngine_nativeStaticInitializer(JNIEnv* env,
                                                                                    jclass type) {
  return cacheIds(env, [&] { engineOf.bind(env, type, "m_ptr"); });
}

JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_validation_MultiValidationEngine_nativeCreate(JNIEnv* env, jobject) {
  return guarded(env, [] { return newHandle<MultiValidationEngine>(); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_validation_MultiValidationEngine_nativeDispose(
    JNIEnv* env, jobject self) {
  engineOf.dispose(env, self);
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_validation_MultiValidationEngine_nativeInitialize(
    JNIEnv* env, jobject self, jlong configuration, jstring section) {
  guarded(env, __func__, [&] {
    engineOf(env, self).initialize(fromHandle<Configuration>(configuration),
                                   jstring_to_wstring(env, section));
  });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_validation_MultiValidationEngine_nativeValidate(JNIEnv* env,
                                                                           jobject self,
                                                                           jlong document) {
  return guarded(env, __func__, [&] { return validate(engineOf(env, self), document, cv::Mat()); });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_validation_MultiValidationEngine_nativeValidateWithImage(
    JNIEnv* env, jobject self, jlong document, jobject bitmap) {
  const char* name = __func__;
  return guarded(env, name, [&] {
    MultiValidationEngine& engine = engineOf(env, self);
    return validate(engine, document, frameOfBitmap(env, bitmap, name));
  });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_validation_MultiValidationEngine_nativeValidateWithQpxImage(
    JNIEnv* env, jobject self, jlong document, jlong image) {
  return guarded(env, kUnlogged, [&] {
    return validate(engineOf(env, self), document, matrixOf(fromHandle<QpxImage>(image)));
  });
}

JNIEXPORT jobjectArray JNICALL
Java_com_tavex_android_jnx_validation_MultiValidationEngine_nativeGetInputNames(JNIEnv* env,
                                                                                jobject self) {
  return guarded(env, kGetName,
                 [&] { return newStringArray(env, engineOf(env, self).getInLabels()); });
}

JNIEXPORT jobjectArray JNICALL
Java_com_tavex_android_jnx_validation_MultiValidationEngine_nativeGetOutputNames(JNIEnv* env,
                                                                                 jobject self) {
  return guarded(env, kGetName,
                 [&] { return newStringArray(env, engineOf(env, self).getOutLabels()); });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_validation_MultiValidationEngine_nativeIsValid(JNIEnv* env,
                                                                          jobject self) {
  return guarded(env, kGetIsValid, [&] { return engineOf(env, self).getIsValid(); });
}

// Plain functions that the library exports under this class's prefix; Java does not call them.

JNIEXPORT int Java_com_tavex_android_jnx_validation_MultiValidationEngine_RGBA_Bitmap_TO_BGRA_cvMat(
    cv::Mat& frame, const void* pixels, int rowBytes) {
  return RGBA_Bitmap_TO_BGRA_cvMat(frame, pixels, rowBytes);
}

JNIEXPORT int
Java_com_tavex_android_jnx_validation_MultiValidationEngine_RGB565_Bitmap_TO_BGRA_cvMat(
    cv::Mat& frame, const void* pixels, int rowBytes) {
  return RGB565_Bitmap_TO_BGRA_cvMat(frame, pixels, rowBytes);
}

}  // extern "C"
