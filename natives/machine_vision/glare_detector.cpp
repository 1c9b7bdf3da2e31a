// The natives of com.tavex.android.jnx.machine_vision.GlareDetector.

#include "vel/machine_vision/quality/glare_detector.h"

#include "natives/machine_vision/frame_bridge.h"
#include "natives/support/jni_base.h"

using namespace tavex::natives;
using namespace tavex::vel::machine_vision;

namespace {

// Holds the bound fields of the Java class and no detector, so one bridge serves all its objects;
// each native reaches the detector and the frame of its own object through `self`.
FrameBridge<GlareDetector> bridge;

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_machine_1vision_GlareDetector_nativeStaticInitializer(JNIEnv* env,
                                                                                 jclass type) {
  // Has to run before the other natives that use `bridge`, since they find the detector and the
  // frame through the fields bound here.
  return cacheIds(env, [&] { bridge.bind(env, type); });
}

JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_machine_1vision_GlareDetector_nativeCreate(JNIEnv* env, jobject self) {
  // The bridge stores the frame in m_frame itself but only returns the detector's address, so Java
  // has to put that into m_impl before it calls a native that needs the detector.
  return bridge.create(env, self);
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_GlareDetector_nativeDispose(JNIEnv* env, jobject self) {
  // Zeroes m_frame once both objects are disposed of, so that the field keeps no address of a
  // deleted matrix.
  bridge.dispose(env, self);
}

JNIEXPORT jstring JNICALL
Java_com_tavex_android_jnx_machine_1vision_GlareDetector_nativeGetVersion(JNIEnv* env, jobject) {
  return guarded(env, [&] { return utf8_string_to_jstring(env, GlareDetector::getVersion()); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_machine_1vision_GlareDetector_nativeConfigure(
    JNIEnv* env, jobject self, jstring path, jstring prefix) {
  // Both strings are converted before `configure` is entered, so a file or prefix that cannot be
  // read leaves the detector's settings as they were.
  guarded(env, [&] {
    const Configuration configuration = configurationFromFile(env, path);
    bridge.analyzer(env, self).configure(configuration, jstring_to_wstring(env, prefix));
  });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_GlareDetector_nativeConfigureFromString(JNIEnv* env,
                                                                                   jobject self,
                                                                                   jstring text,
                                                                                   jstring prefix) {
  // Differs from nativeConfigure only in that `text` is the configuration itself and not the path
  // of a file.
  guarded(env, [&] {
    const Configuration configuration = configurationFromText(env, text);
    bridge.analyzer(env, self).configure(configuration, jstring_to_wstring(env, prefix));
  });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_GlareDetector_nativeGrabVideoFrame(JNIEnv* env,
                                                                              jobject self,
                                                                              jlong matrix) {
  // Assigning a cv::Mat copies its header and not its pixels, so whatever is later written in
  // place into this frame also shows in the caller's matrix.
  bridge.shareFrame(env, self, matrix);
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_GlareDetector_nativeGrabImageFrame(JNIEnv* env,
                                                                              jobject self,
                                                                              jobject bitmap) {
  // Taken outside the lambda, because within it __func__ would name the lambda's call operator and
  // not this native.
  const char* name = __func__;
  // A bad bitmap is logged and not raised, so Java is not told of it here. The old frame is
  // released before the new one is read; after a failure the natives below therefore meet an empty
  // frame and not the previous picture.
  loggedOnly(env, [&] { bridge.grabBitmap(env, self, bitmap, name); });
}

JNIEXPORT jdouble JNICALL
Java_com_tavex_android_jnx_machine_1vision_GlareDetector_nativeDetectGlare(JNIEnv* env,
                                                                           jobject self) {
  // Works on the frame of the last grab; a new picture has to be grabbed first.
  return guarded(env,
                 [&] { return bridge.analyzer(env, self).detectGlare(bridge.frame(env, self)); });
}

JNIEXPORT jobject JNICALL
Java_com_tavex_android_jnx_machine_1vision_GlareDetector_nativeGetGlareContours(JNIEnv* env,
                                                                                jobject self) {
  // Takes no frame: the contours come from what the detector itself holds. Their coordinates lose
  // their fractions on the way to Java, so 12.9 becomes 12 and -3.7 becomes -3.
  return guarded(
      env, [&] { return newContourVector(env, bridge.analyzer(env, self).getGlareContours()); });
}

JNIEXPORT jdouble JNICALL
Java_com_tavex_android_jnx_machine_1vision_GlareDetector_nativeGetGlareFraction(JNIEnv* env,
                                                                                jobject self,
                                                                                jobject corners) {
  // The frame is not handed over, so the answer rests on the corners and on the detector's own
  // state. The corners keep their fractions as floats, unlike the contours given out above.
  return guarded(env, [&] {
    return bridge.analyzer(env, self).getGlareFraction(readPointVector(env, corners));
  });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_machine_1vision_GlareDetector_nativeRemoveGlare(
    JNIEnv* env, jobject self) {
  // Returns nothing: the detector works on the object's own matrix, and nativeGetProcessedImage
  // makes a bitmap of that same matrix afterwards.
  guarded(env, [&] { bridge.analyzer(env, self).removeGlare(bridge.frame(env, self)); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_machine_1vision_GlareDetector_nativeAdornFrame(
    JNIEnv* env, jobject self) {
  guarded(env, [&] { bridge.analyzer(env, self).adornFrame(bridge.frame(env, self)); });
}

JNIEXPORT jobject JNICALL
Java_com_tavex_android_jnx_machine_1vision_GlareDetector_nativeGetProcessedImage(JNIEnv* env,
                                                                                 jobject self) {
  const char* name = __func__;
  // Shows the frame as it stands at this moment, so the order of calls decides what the bitmap
  // holds: straight after a grab it is the picture as grabbed.
  return guarded(env, [&] { return bitmapOfFrame(env, bridge.frame(env, self), name); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_machine_1vision_GlareDetector_nativeReleaseFrame(
    JNIEnv* env, jobject self) {
  // Gives up the pixels but keeps the matrix object, so m_frame stays valid and the next grab can
  // fill it again. Only nativeDispose ends the matrix itself.
  bridge.releaseFrame(env, self);
}

}  // extern "C"
