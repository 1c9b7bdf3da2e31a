// The natives of com.tavex.android.jnx.machine_vision.ShadowDetector.

#include "vel/machine_vision/quality/shadow_detector.h"

#include "natives/machine_vision/frame_bridge.h"
#include "natives/support/jni_base.h"

using namespace tavex::natives;
using namespace tavex::vel::machine_vision;

namespace {

// The name under which both forms of the native log their failures.
constexpr char kDetectShadows[] =
    "Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_nativeDetectShadows";

// Shared by all ShadowDetector objects, as it holds only the fields that the static initialiser
// binds; the detectors and frames hang on the Java objects.
FrameBridge<ShadowDetector> bridge;

// This class's guard: it logs and raises the library's own failures, and gives all others one text.
template <class Body>
std::invoke_result_t<Body> reported(JNIEnv* env, const char* nativeName, Body&& body) noexcept {
  using tavex::jnx::base::throwJavaException;
  // The handlers below can themselves throw, and the inner `try` does not cover them. This outer
  // guard takes what leaves them; an exception that got past the noexcept of `reported` would end
  // the process.
  return guarded(env, [&] {
    try {
      // A body that succeeds leaves here with its own value; the return at the end serves only the
      // handled failures.
      return body();
    } catch (const std::runtime_error& error) {
      // The log line reads like "Java_..._nativeAdornFrame: <message>", while the Java exception
      // gets the bare message.
      tavex::jnx::base::android::logDebug(std::string(nativeName) + ": <" + error.what() + ">");
      // Comes before the throw, because JNI allows few calls while an exception is pending, and
      // one that Java has raised already should not be covered by another.
      check(env);
      throwJavaException(env, error.what());
    } catch (...) {
      // Also reached by exceptions that are not std::runtime_error, such as cv::Exception and
      // std::bad_alloc, which derive from std::exception directly. Their own text is neither
      // logged nor passed on.
      check(env);
      throwJavaException(env, "Unknown C++ ShadowDetector exception");
    }
    // Gives 0 for a number, null for an object and nothing for void. It only satisfies the return
    // type, as Java sees the pending exception first.
    return std::invoke_result_t<Body>();
  });
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_nativeStaticInitializer(JNIEnv* env,
                                                                                  jclass type) {
  // The natives below that use `bridge` depend on this having run.
  return cacheIds(env, [&] { bridge.bind(env, type); });
}

JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_nativeCreate(JNIEnv* env, jobject self) {
  // Java has to store the returned address in m_impl; the empty frame is in m_frame already.
  return bridge.create(env, self);
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_nativeDispose(JNIEnv* env, jobject self) {
  bridge.dispose(env, self);
}

JNIEXPORT jstring JNICALL
Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_nativeGetVersion(JNIEnv* env, jobject) {
  // Needs no detector, so it also works before nativeCreate, and it uses the plain guard and not
  // `reported`.
  return guarded(env, [&] { return utf8_string_to_jstring(env, ShadowDetector::getVersion()); });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_nativeConfigureFromFile(JNIEnv* env,
                                                                                  jobject self,
                                                                                  jstring path,
                                                                                  jstring prefix) {
  // __func__ stands outside the lambda as an argument and so names this native in the log. If the
  // file or the prefix cannot be read, `configure` is not entered and the settings stay.
  reported(env, __func__, [&] {
    const Configuration configuration = configurationFromFile(env, path);
    bridge.analyzer(env, self).configure(configuration, jstring_to_wstring(env, prefix));
  });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_nativeConfigureFromString(
    JNIEnv* env, jobject self, jstring text, jstring prefix) {
  // As in nativeConfigureFromFile, but the configuration is parsed from the string itself.
  reported(env, __func__, [&] {
    const Configuration configuration = configurationFromText(env, text);
    bridge.analyzer(env, self).configure(configuration, jstring_to_wstring(env, prefix));
  });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_nativeGrabVideoFrame(JNIEnv* env,
                                                                               jobject self,
                                                                               jlong matrix) {
  // Shares the pixels with the caller's matrix and copies none, so changes made in place on one
  // side show on the other.
  bridge.shareFrame(env, self, matrix);
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_nativeGrabImageFrame(JNIEnv* env,
                                                                               jobject self,
                                                                               jobject bitmap) {
  // One name for two uses: the guard puts it in the log, and the bitmap conversion receives it
  // from inside the lambda, where __func__ would be a different name.
  const char* name = __func__;
  // Unlike GlareDetector's native of this name, this one raises a bad bitmap in Java. The frame is
  // already empty by then, since the old one is released first.
  reported(env, name, [&] { bridge.grabBitmap(env, self, bitmap, name); });
}

// The two trailing underscores are JNI's long form of the name with an empty parameter list,
// needed because Java overloads nativeDetectShadows.
JNIEXPORT jdouble JNICALL
Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_nativeDetectShadows__(JNIEnv* env,
                                                                                jobject self) {
  // __func__ would carry the overload's suffix here, so the shared constant is passed instead.
  return reported(env, kDetectShadows, [&] {
    return bridge.analyzer(env, self).detectShadows(bridge.frame(env, self));
  });
}

// The suffix spells the parameter Ljava/util/Vector; in JNI's escapes: "_" for the slash and "_2"
// for the semicolon. If the Java parameter type changes, this name must change too, or the runtime
// will not find the native.
JNIEXPORT jdouble JNICALL
Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_nativeDetectShadows__Ljava_util_Vector_2(
    JNIEnv* env, jobject self, jobject corners) {
  return reported(env, kDetectShadows, [&] {
    // Read before the detector is asked, so corners that cannot be read end the call without any
    // detection.
    const Contour quadrilateral = readPointVector(env, corners);
    return bridge.analyzer(env, self).detectShadows(bridge.frame(env, self), quadrilateral);
  });
}

JNIEXPORT jobject JNICALL
Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_nativeGetShadowContours(JNIEnv* env,
                                                                                  jobject self) {
  // The points lose their fractions as they become Java Points, so 7.8 becomes 7.
  return reported(env, __func__, [&] {
    return newContourVector(env, bridge.analyzer(env, self).getShadowContours());
  });
}

JNIEXPORT jint JNICALL
Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_nativeAverageLightness(JNIEnv* env,
                                                                                 jobject self) {
  // A failure returns 0 with an exception pending, so it cannot be taken for a measured 0.
  return reported(env, __func__, [&] {
    return bridge.analyzer(env, self).averageLightness(bridge.frame(env, self));
  });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_nativeAdornFrame(
    JNIEnv* env, jobject self) {
  // The detector is given the object's own matrix, which nativeGetProcessedImage then turns into a
  // bitmap.
  reported(env, __func__, [&] { bridge.analyzer(env, self).adornFrame(bridge.frame(env, self)); });
}

JNIEXPORT jobject JNICALL
Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_nativeGetProcessedImage(JNIEnv* env,
                                                                                  jobject self) {
  const char* name = __func__;
  // Goes through the plain guard, so a failure here does not get the texts of `reported`.
  return guarded(env, [&] { return bitmapOfFrame(env, bridge.frame(env, self), name); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_nativeReleaseFrame(
    JNIEnv* env, jobject self) {
  // The matrix object survives without its pixels, ready for the next grab.
  bridge.releaseFrame(env, self);
}

}  // extern "C"
