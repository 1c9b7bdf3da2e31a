// The natives of com.tavex.android.jnx.xqpx.XQpxImage. Bitmap failures are also left in m_rc:
// -1023 for a format other than ARGB_8888, -1024 for a bitmap that cannot be read or locked.

#include <opencv2/imgproc.hpp>

#include "natives/support/bitmap_frames.h"
#include "natives/support/bitmaps.h"
#include "natives/support/guard.h"
#include "natives/support/java_values.h"
#include "natives/support/jni_base.h"
#include "natives/xqpx/images.h"
#include "vel/xqpx/InputOutput/conversion.h"
#include "vel/xqpx/core/image_files.h"

using namespace tavex::natives;
using namespace tavex::natives::xqpx;

namespace {

constexpr jint kSuccess = 0;
constexpr jint kWrongBitmapFormat = -1023;
constexpr jint kBitmapUnreadable = -1024;

struct ImageIds {
  HandleField<QpxImage> image;
  jfieldID status;
  JavaClass javaImage;
  jmethodID getWidth, getHeight, getRowBytes;
};
ImageIds ids;

void setStatus(JNIEnv* env, jobject self, jint status) {
  env->SetIntField(self, ids.status, status);
}

jlong fromBitmap(JNIEnv* env, jobject self, jobject bitmap) {
  const auto info = bitmapInfo(env, bitmap);
  if (!info) {
    setStatus(env, self, kBitmapUnreadable);
    return kBitmapUnreadable;
  }
  if (info->format != ANDROID_BITMAP_FORMAT_RGBA_8888) {
    setStatus(env, self, kWrongBitmapFormat);
    return kWrongBitmapFormat;
  }
  const jint width = checked(env, env->CallIntMethod(bitmap, ids.getWidth));
  const jint height = checked(env, env->CallIntMethod(bitmap, ids.getHeight));
  const jint rowBytes = checked(env, env->CallIntMethod(bitmap, ids.getRowBytes));
  auto image = std::make_unique<QpxImage>(width, height, 3);
  const LockedBitmap locked(env, bitmap);
  if (!locked) {
    setStatus(env, self, kBitmapUnreadable);
    return kBitmapUnreadable;
  }
  const cv::Mat rgba(height, width, CV_8UC4, locked.pixels(), rowBytes);
  cv::cvtColor(rgba, image->detail().mat, cv::COLOR_RGBA2BGR);
  return toHandle(image.release());
}

jlong fromNv21(JNIEnv* env, jbyteArray frame, jint width, jint height) {
  const ByteArrayElements bytes(env, frame);
  return newHandle<QpxImage>(tavex::vel::xqpx::convertFromNv21(bytes.bytes(), width, height));
}

jobject toBitmap(JNIEnv* env, jobject self, const QpxImage& image) {
  const cv::Mat& pixels = image.detail().mat;
  if (pixels.rows == 0 || pixels.cols == 0) return nullptr;
  const jobject bitmap = createBitmap(env, pixels.cols, pixels.rows);
  const LockedBitmap locked(env, bitmap);
  if (!locked) {
    env->DeleteLocalRef(bitmap);
    setStatus(env, self, kBitmapUnreadable);
    return nullptr;
  }
  BGRA_cvMat_TO_RGBA_Bitmap(pixels, locked.pixels(), static_cast<int>(locked.info().stride));
  return bitmap;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_xqpx_XQpxImage_nativeStaticInitializer(JNIEnv* env, jclass type) {
  return cacheIds(env, [&] {
    ids.image.bind(env, type, "m_impl");
    ids.status = fieldId(env, type, "m_rc", "I");
    ids.javaImage = JavaClass(env, kImageClass, "()V");
    const jclass bitmap = globalClass(env, "android/graphics/Bitmap");
    methodId(env, bitmap, "getPixel", "(II)I");
    methodId(env, bitmap, "getPixels", "([IIIIIII)V");
    ids.getHeight = methodId(env, bitmap, "getHeight", "()I");
    ids.getWidth = methodId(env, bitmap, "getWidth", "()I");
    ids.getRowBytes = methodId(env, bitmap, "getRowBytes", "()I");
    staticMethodId(env, bitmap, "createBitmap",
                   "(IILandroid/graphics/Bitmap$Config;)Landroid/graphics/Bitmap;");
    const jclass config = globalClass(env, "android/graphics/Bitmap$Config");
    staticFieldId(env, config, "ARGB_8888", "Landroid/graphics/Bitmap$Config;");
  });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_xqpx_XQpxImage_nativeCreate__(JNIEnv* env,
                                                                                 jobject self) {
  return guarded(env, [&] {
    const jlong handle = newHandle<QpxImage>();
    setStatus(env, self, kSuccess);
    return handle;
  });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_xqpx_XQpxImage_nativeCreate__III(
    JNIEnv* env, jobject, jint width, jint height, jint channels) {
  return guarded(env, [&] { return newHandle<QpxImage>(width, height, channels); });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_xqpx_XQpxImage_nativeCreate__Ljava_lang_String_2(
    JNIEnv* env, jobject, jstring path) {
  return guarded(env, [&] {
    return newHandle<QpxImage>(tavex::vel::xqpx::loadFromFile(jstring_to_utf8_string(env, path)));
  });
}

JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_xqpx_XQpxImage_nativeCreate__Landroid_graphics_Bitmap_2(JNIEnv* env,
                                                                                   jobject self,
                                                                                   jobject bitmap) {
  return guarded(env, [&] { return fromBitmap(env, self, bitmap); });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_xqpx_XQpxImage_nativeCreate___3BII(
    JNIEnv* env, jobject, jbyteArray frame, jint width, jint height) {
  return guarded(env, [&] { return fromNv21(env, frame, width, height); });
}

// Deletes this handle only: its pixels may be shared with images that other objects hold.
JNIEXPORT void JNICALL Java_com_tavex_android_jnx_xqpx_XQpxImage_nativeDispose(JNIEnv* env,
                                                                               jobject self) {
  ids.image.dispose(env, self);
  setStatus(env, self, kSuccess);
}

JNIEXPORT jobject JNICALL Java_com_tavex_android_jnx_xqpx_XQpxImage_nativeClone(JNIEnv* env,
                                                                                jobject self) {
  return guarded(env, [&]() -> jobject {
    LocalRef clone(env, ids.javaImage.create(env));
    const QpxImage copy = ids.image(env, self).clone();
    QpxImage image;
    image.detail().mat = copy.detail().mat;
    image.xDpi(copy.xDpi());
    image.yDpi(copy.yDpi());
    ids.image.set(env, clone.get(), newHandle<QpxImage>(image));
    return clone.release();
  });
}

JNIEXPORT jboolean JNICALL Java_com_tavex_android_jnx_xqpx_XQpxImage_nativeToFile(JNIEnv* env,
                                                                                  jobject self,
                                                                                  jstring path) {
  return guarded(env, [&]() -> jboolean {
    return tavex::vel::xqpx::saveToFile(ids.image(env, self), jstring_to_utf8_string(env, path));
  });
}

JNIEXPORT jobject JNICALL Java_com_tavex_android_jnx_xqpx_XQpxImage_nativeToBitmap(JNIEnv* env,
                                                                                   jobject self) {
  return guarded(env, [&] { return toBitmap(env, self, ids.image(env, self)); });
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_xqpx_XQpxImage_nativeChannels(JNIEnv* env,
                                                                                jobject self) {
  return guarded(env, [&] { return ids.image(env, self).channels(); });
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_xqpx_XQpxImage_nativeWidth(JNIEnv* env,
                                                                             jobject self) {
  return guarded(env, [&] { return ids.image(env, self).width(); });
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_xqpx_XQpxImage_nativeHeight(JNIEnv* env,
                                                                              jobject self) {
  return guarded(env, [&] { return ids.image(env, self).height(); });
}

}  // extern "C"
