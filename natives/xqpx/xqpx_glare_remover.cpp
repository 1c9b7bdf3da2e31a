// The natives of com.tavex.android.jnx.xqpx.XQpxGlareRemover. All removers share one
// configuration, which initialising any of them replaces, and the text of the latest failure.

#include <memory>
#include <string>

#include "natives/support/guard.h"
#include "natives/support/ids.h"
#include "natives/support/java_values.h"
#include "natives/support/jni_base.h"
#include "natives/xqpx/images.h"
#include "vel/xqpx/InputOutput/conversion.h"
#include "vel/xqpx/detail/glare/glare_remover.h"

using namespace tavex::natives;
using namespace tavex::natives::xqpx;
using tavex::vel::configuration::Configuration;
using tavex::vel::xqpx::detail::Bounds;
using tavex::vel::xqpx::detail::GlareRemover;
using tavex::vel::xqpx::detail::ImageData;
using tavex::vel::xqpx::detail::StitcherResult;

namespace {

struct RemoverHolder {
  GlareRemover remover;
};

HandleField<RemoverHolder> holderOf;
JavaClass imageClass;

Configuration& sharedConfiguration() {
  static Configuration configuration;
  return configuration;
}

std::string& lastError() {
  static std::string error;
  return error;
}

// The list's first four points; a shorter list raises Java's exception, which stays pending.
Bounds boundsOf(JNIEnv* env, jobject corners) {
  Bounds bounds;
  for (jint i = 0; i < 4; ++i) {
    const LocalRef point = listItem(env, corners, i);
    const JavaPoint corner = readPoint(env, point.get());
    bounds.corners[i] = cv::Point2f(static_cast<float>(corner.x), static_cast<float>(corner.y));
  }
  return bounds;
}

struct RectSizeIds {
  JNIEnv* env;
  jclass rect = globalClass(env, "android/graphics/Rect");
  jmethodID width = methodId(env, rect, "width", "()I");
  jmethodID height = methodId(env, rect, "height", "()I");
};

// The rectangle's origin and its own width() and height(). Java's int subtraction wraps round, so
// these may be anything (Rect(MIN_VALUE, 0, MAX_VALUE, 10) is -1 wide); the glare fraction checks
// the region against the image.
cv::Rect regionOf(JNIEnv* env, jobject rect) {
  const JavaRect area = readRect(env, rect);
  const RectSizeIds& ids = cachedIds<RectSizeIds>(env);
  const jint width = checked(env, env->CallIntMethod(rect, ids.width));
  const jint height = checked(env, env->CallIntMethod(rect, ids.height));
  return {area.left, area.top, width, height};
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_xqpx_XQpxGlareRemover_nativeStaticInitializer(JNIEnv* env, jclass type) {
  return cacheIds(env, [&] {
    holderOf.bind(env, type, "m_impl");
    imageClass = JavaClass(env, kImageClass, kAddressConstructor);
  });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_xqpx_XQpxGlareRemover_nativeCreate(JNIEnv* env,
                                                                                      jobject) {
  return guarded(env, [] { return newHandle<RemoverHolder>(); });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_xqpx_XQpxGlareRemover_nativeDispose(JNIEnv* env, jobject self) {
  holderOf.dispose(env, self);
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_xqpx_XQpxGlareRemover_nativeInitializeFromFile(
    JNIEnv* env, jobject, jstring path) {
  guarded(env, [&] { sharedConfiguration().load(jstring_to_wstring(env, path)); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_xqpx_XQpxGlareRemover_nativeInitializeFromString(
    JNIEnv* env, jobject, jstring text) {
  guarded(env, [&] { sharedConfiguration().loadFromString(jstring_to_wstring(env, text)); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_xqpx_XQpxGlareRemover_nativeReset(JNIEnv*,
                                                                                    jobject) {}

JNIEXPORT jfloat JNICALL Java_com_tavex_android_jnx_xqpx_XQpxGlareRemover_nativeGetGlareFraction(
    JNIEnv* env, jobject self, jstring prefix, jlong image, jobject rect) {
  return guarded(env, [&] {
    return static_cast<jfloat>(holderOf(env, self).remover.getGlareFraction(
        &sharedConfiguration(), jstring_to_wstring(env, prefix),
        fromHandle<QpxImage>(image).detail().mat, regionOf(env, rect)));
  });
}

JNIEXPORT jobject JNICALL Java_com_tavex_android_jnx_xqpx_XQpxGlareRemover_nativeRemoveGlareUsing(
    JNIEnv* env, jobject self, jstring prefix, jlong image1, jobject corners1, jlong image2,
    jobject corners2) {
  return guarded(env, [&]() -> jobject {
    GlareRemover& remover = holderOf(env, self).remover;
    std::vector<ImageData> shots = {
        {fromHandle<QpxImage>(image1).detail().mat, boundsOf(env, corners1)},
        {fromHandle<QpxImage>(image2).detail().mat, boundsOf(env, corners2)}};
    const StitcherResult result =
        remover.removeGlare(&sharedConfiguration(), jstring_to_wstring(env, prefix), shots);
    if (!result.message.empty()) {
      lastError() = result.message;
      return nullptr;
    }
    return newJavaImage(env, imageClass, tavex::vel::xqpx::convertFromMat(result.image, true));
  });
}

JNIEXPORT jstring JNICALL
Java_com_tavex_android_jnx_xqpx_XQpxGlareRemover_nativeGetError(JNIEnv* env, jobject) {
  return guarded(env, [&] { return utf8_string_to_jstring(env, lastError()); });
}

}  // extern "C"
