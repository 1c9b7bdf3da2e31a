// The one body of the natives of the detector classes of com.tavex.android.jnx.xqpx.Detection,
// over the detector type. Each class's file instantiates it with XQPX_DETECTOR_NATIVES, and with
// XQPX_DETECTOR_PROCESSED_IMAGE when its detector hands out a processed image.
#pragma once

#include <jni.h>

#include <memory>

#include "natives/support/guard.h"
#include "natives/support/handles.h"
#include "natives/support/ids.h"
#include "natives/support/jni_base.h"
#include "natives/xqpx/images.h"
#include "vel/configuration/configuration.h"

namespace tavex::natives::xqpx {

template <class Detector>
struct DetectorNatives {
  inline static HandleField<Detector> detector;
  inline static JavaClass document;
  inline static JavaClass image;

  static jboolean initialize(JNIEnv* env, jclass type, bool withImage) {
    return cacheIds(env, [&] {
      detector.bind(env, type, "m_impl");
      document = JavaClass(env, kDocumentClass, kAddressConstructor);
      if (withImage) image = JavaClass(env, kImageClass, kAddressConstructor);
    });
  }

  static jlong create(JNIEnv* env) {
    return guarded(env, [] { return newHandle<Detector>(); });
  }

  static void dispose(JNIEnv* env, jobject self) { detector.dispose(env, self); }

  // A fresh tree from the file or the text; the detector keeps what it needs of it.
  template <class Load>
  static void initialize(JNIEnv* env, jobject self, jstring source, jstring prefix, Load load) {
    guarded(env, [&] {
      Detector& target = detector(env, self);
      vel::configuration::Configuration configuration;
      load(configuration, jstring_to_wstring(env, source));
      target.configure(configuration, jstring_to_wstring(env, prefix));
    });
  }

  static void reset(JNIEnv* env, jobject self) {
    guarded(env, [&] { detector(env, self).reset(); });
  }

  static void process(JNIEnv* env, jobject self, jlong image) {
    guarded(env, [&] { detector(env, self).process(fromHandle<QpxImage>(image)); });
  }

  // The Java document copies the detector's current result at once.
  static jobject getDocument(JNIEnv* env, jobject self) {
    return guarded(
        env, [&] { return document.create(env, toHandle(&detector(env, self).getDocument())); });
  }

  static jobject getProcessedImage(JNIEnv* env, jobject self) {
    return guarded(
        env, [&] { return newJavaImage(env, image, detector(env, self).getProcessedImage()); });
  }
};

}  // namespace tavex::natives::xqpx

// The natives that every detector class has, for the Java class `prefix` (Java_..._Class).
#define XQPX_DETECTOR_NATIVES(prefix, Detector, lookUpImage)                                      \
  JNIEXPORT jboolean JNICALL prefix##_nativeStaticInitializer(JNIEnv* env, jclass type) {         \
    return ::tavex::natives::xqpx::DetectorNatives<Detector>::initialize(env, type, lookUpImage); \
  }                                                                                               \
  JNIEXPORT jlong JNICALL prefix##_nativeCreate(JNIEnv* env, jobject) {                           \
    return ::tavex::natives::xqpx::DetectorNatives<Detector>::create(env);                        \
  }                                                                                               \
  JNIEXPORT void JNICALL prefix##_nativeDispose(JNIEnv* env, jobject self) {                      \
    ::tavex::natives::xqpx::DetectorNatives<Detector>::dispose(env, self);                        \
  }                                                                                               \
  JNIEXPORT void JNICALL prefix##_nativeInitializeFromFile(JNIEnv* env, jobject self,             \
                                                           jstring path, jstring prefixKey) {     \
    ::tavex::natives::xqpx::DetectorNatives<Detector>::initialize(                                \
        env, self, path, prefixKey,                                                               \
        [](auto& configuration, const std::wstring& file) { configuration.load(file); });         \
  }                                                                                               \
  JNIEXPORT void JNICALL prefix##_nativeInitializeFromString(JNIEnv* env, jobject self,           \
                                                             jstring text, jstring prefixKey) {   \
    ::tavex::natives::xqpx::DetectorNatives<Detector>::initialize(                                \
        env, self, text, prefixKey,                                                               \
        [](auto& configuration, const std::wstring& xml) { configuration.loadFromString(xml); }); \
  }                                                                                               \
  JNIEXPORT void JNICALL prefix##_nativeReset(JNIEnv* env, jobject self) {                        \
    ::tavex::natives::xqpx::DetectorNatives<Detector>::reset(env, self);                          \
  }                                                                                               \
  JNIEXPORT void JNICALL prefix##_nativeProcess(JNIEnv* env, jobject self, jlong image) {         \
    ::tavex::natives::xqpx::DetectorNatives<Detector>::process(env, self, image);                 \
  }                                                                                               \
  JNIEXPORT jobject JNICALL prefix##_nativeGetDocument(JNIEnv* env, jobject self) {               \
    return ::tavex::natives::xqpx::DetectorNatives<Detector>::getDocument(env, self);             \
  }

#define XQPX_DETECTOR_PROCESSED_IMAGE(prefix, Detector)                                     \
  JNIEXPORT jobject JNICALL prefix##_nativeGetProcessedImage(JNIEnv* env, jobject self) {   \
    return ::tavex::natives::xqpx::DetectorNatives<Detector>::getProcessedImage(env, self); \
  }
