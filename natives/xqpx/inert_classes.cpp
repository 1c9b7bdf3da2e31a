// The natives of the classes that have no processing behind them: binarisation, auto-orientation,
// auto-crop, redaction, the LAB and phase detectors and the detection visualiser. They keep the
// boundary complete; their static initialisers still prove that the fields and classes they would
// use exist.

#include <jni.h>

#include <initializer_list>

#include "natives/support/ids.h"

using namespace tavex::natives;

namespace {

constexpr char kImageClass[] = "com/tavex/android/jnx/xqpx/XQpxImage";
constexpr char kDocumentClass[] = "com/tavex/android/jnx/xqpx/XQpxDocument";
constexpr char kWrapperConstructor[] = "(J)V";

}  // namespace

// The natives that an inert class `prefix` shares: nothing to create, configure or process.
#define XQPX_INERT_NATIVES(prefix)                                                                 \
  JNIEXPORT jlong JNICALL prefix##_nativeCreate(JNIEnv*, jobject) { return 0; }                    \
  JNIEXPORT void JNICALL prefix##_nativeDispose(JNIEnv*, jobject) {}                               \
  JNIEXPORT void JNICALL prefix##_nativeInitializeFromFile(JNIEnv*, jobject, jstring, jstring) {}  \
  JNIEXPORT void JNICALL prefix##_nativeInitializeFromString(JNIEnv*, jobject, jstring, jstring) { \
  }                                                                                                \
  JNIEXPORT void JNICALL prefix##_nativeProcess(JNIEnv*, jobject, jlong) {}

// The inert image operations, whose result is an image.
#define XQPX_INERT_OPERATION(prefix) \
  XQPX_INERT_NATIVES(prefix)         \
  JNIEXPORT jobject JNICALL prefix##_nativeGetProcessedImage(JNIEnv*, jobject) { return nullptr; }

// The inert detectors, whose result is a document and an image under `imageNative`.
#define XQPX_INERT_DETECTOR(prefix, imageNative)                                             \
  XQPX_INERT_NATIVES(prefix)                                                                 \
  JNIEXPORT void JNICALL prefix##_nativeReset(JNIEnv*, jobject) {}                           \
  JNIEXPORT jobject JNICALL prefix##_nativeGetDocument(JNIEnv*, jobject) { return nullptr; } \
  JNIEXPORT jobject JNICALL prefix##_##imageNative(JNIEnv*, jobject) { return nullptr; }

extern "C" {

XQPX_INERT_OPERATION(Java_com_tavex_android_jnx_xqpx_XQpxBinarization)
XQPX_INERT_OPERATION(Java_com_tavex_android_jnx_xqpx_XQpxAutoOrientation)
XQPX_INERT_OPERATION(Java_com_tavex_android_jnx_xqpx_XQpxAutoCrop)
XQPX_INERT_OPERATION(Java_com_tavex_android_jnx_xqpx_XQpxRedact)
XQPX_INERT_DETECTOR(Java_com_tavex_android_jnx_xqpx_Detection_XQpxLABDetector,
                    nativeGetProcessedImage)
XQPX_INERT_DETECTOR(Java_com_tavex_android_jnx_xqpx_Detection_XQpxPhaseDetector, nativeGetImage)

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_xqpx_XQpxBinarization_nativeStaticInitializer(JNIEnv* env, jclass type) {
  return cacheIds(env, [&] {
    fieldId(env, type, "m_impl", "J");
    JavaClass(env, kImageClass, kWrapperConstructor);
  });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_xqpx_XQpxAutoOrientation_nativeStaticInitializer(JNIEnv* env,
                                                                            jclass type) {
  return cacheIds(env, [&] {
    fieldId(env, type, "m_impl", "J");
    fieldId(env, type, "m_rc", "I");
    const JavaClass image(env, kImageClass, kWrapperConstructor);
    fieldId(env, image.type(), "m_impl", "J");
  });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_xqpx_XQpxAutoCrop_nativeStaticInitializer(JNIEnv* env, jclass type) {
  return cacheIds(env, [&] {
    fieldId(env, type, "m_impl", "J");
    fieldId(env, type, "m_rc", "I");
    JavaClass(env, kImageClass, kWrapperConstructor);
  });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_xqpx_XQpxRedact_nativeStaticInitializer(JNIEnv* env, jclass type) {
  return cacheIds(env, [&] {
    fieldId(env, type, "m_impl", "J");
    const jclass list = globalClass(env, "java/util/ArrayList");
    methodId(env, list, "get", "(I)Ljava/lang/Object;");
    methodId(env, list, "size", "()I");
    const jclass rect = globalClass(env, "android/graphics/Rect");
    for (const char* side : {"top", "left", "bottom", "right"}) fieldId(env, rect, side, "I");
    methodId(env, rect, "height", "()I");
    methodId(env, rect, "width", "()I");
    JavaClass(env, kImageClass, kWrapperConstructor);
  });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_xqpx_Detection_XQpxLABDetector_nativeStaticInitializer(JNIEnv* env,
                                                                                  jclass type) {
  return cacheIds(env, [&] {
    fieldId(env, type, "m_impl", "J");
    JavaClass(env, kDocumentClass, kWrapperConstructor);
    JavaClass(env, kImageClass, kWrapperConstructor);
  });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_xqpx_Detection_XQpxPhaseDetector_nativeStaticInitializer(JNIEnv* env,
                                                                                    jclass type) {
  return cacheIds(env, [&] {
    fieldId(env, type, "m_impl", "J");
    JavaClass(env, kDocumentClass, kWrapperConstructor);
  });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_xqpx_Detection_XQpxDetectionVisualizer_nativeAdornBoundary(JNIEnv*,
                                                                                      jclass, jlong,
                                                                                      jobject) {}
JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_xqpx_Detection_XQpxDetectionVisualizer_nativeAdornProjectedBoundary(
    JNIEnv*, jclass, jlong, jobject) {}
JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_xqpx_Detection_XQpxDetectionVisualizer_nativeAdornReferenceFeature(
    JNIEnv*, jclass, jlong, jobject) {}

}  // extern "C"
