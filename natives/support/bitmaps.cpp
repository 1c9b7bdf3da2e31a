#include "natives/support/bitmaps.h"

#include "natives/support/ids.h"
#include "natives/support/jni_base.h"
#include "natives/support/local_ref.h"

namespace tavex::natives {
namespace {

struct BitmapIds {
  JNIEnv* env;
  jclass bitmap = globalClass(env, "android/graphics/Bitmap");
  jmethodID createBitmap = staticMethodId(
      env, bitmap, "createBitmap", "(IILandroid/graphics/Bitmap$Config;)Landroid/graphics/Bitmap;");
  jclass config = globalClass(env, "android/graphics/Bitmap$Config");
  jmethodID valueOf = staticMethodId(env, config, "valueOf",
                                     "(Ljava/lang/String;)Landroid/graphics/Bitmap$Config;");
};

}  // namespace

jobject createBitmap(JNIEnv* env, int width, int height) {
  const BitmapIds& ids = cachedIds<BitmapIds>(env);
  const LocalRef name(env, utf8_string_to_jstring(env, "ARGB_8888"));
  const LocalRef config(
      env, checked(env, env->CallStaticObjectMethod(ids.config, ids.valueOf, name.get())));
  return checked(
      env, env->CallStaticObjectMethod(ids.bitmap, ids.createBitmap, width, height, config.get()));
}

std::optional<AndroidBitmapInfo> bitmapInfo(JNIEnv* env, jobject bitmap) {
  AndroidBitmapInfo info{};
  if (AndroidBitmap_getInfo(env, bitmap, &info) < 0) return std::nullopt;
  return info;
}

LockedBitmap::LockedBitmap(JNIEnv* env, jobject bitmap) : m_env(env), m_bitmap(bitmap) {
  m_result = AndroidBitmap_getInfo(env, bitmap, &m_info);
  if (m_result >= 0) m_result = AndroidBitmap_lockPixels(env, bitmap, &m_pixels);
}

LockedBitmap::~LockedBitmap() {
  if (m_result < 0) return;
  // Unlocking calls into the virtual machine, which a pending exception forbids.
  const LocalRef pending(m_env, m_env->ExceptionOccurred());
  m_env->ExceptionClear();
  AndroidBitmap_unlockPixels(m_env, m_bitmap);
  if (pending.get() != nullptr) m_env->Throw(pending.get());
}

cv::Mat LockedBitmap::mat() const {
  const cv::Size size(static_cast<int>(m_info.width), static_cast<int>(m_info.height));
  switch (m_info.format) {
    case ANDROID_BITMAP_FORMAT_RGBA_8888:
      return cv::Mat(size, CV_8UC4, m_pixels, m_info.stride);
    case ANDROID_BITMAP_FORMAT_RGB_565:
      return cv::Mat(size, CV_8UC2, m_pixels, m_info.stride);
    default:
      return {};
  }
}

}  // namespace tavex::natives
