// The natives of com.tavex.android.jnx.machine_vision.DocumentCropper.

#include "vel/machine_vision/tracking/document_cropper.h"

#include <opencv2/imgproc.hpp>

#include "jnx/qpxwrapper/qpx_image.h"
#include "natives/machine_vision/frame_bridge.h"
#include "natives/support/jni_base.h"

using namespace tavex::natives;
using namespace tavex::vel::machine_vision;
using tavex::jnx::qpxwrapper::native::QpxImage;

namespace {

// As the log has always spelt it.
const std::string kCropImage =
    "Java_com_tavex_android_jnx_machine_1vision_DocumentCropper_nativeCroppImage";

// Bound to m_impl by nativeInit, which therefore has to run before any native that looks up or
// disposes of a cropper.
HandleField<DocumentCropper> cropperOf;

// The bitmap's colours in `storage`, whose rows the engine can take without another copy.
cv::Mat colorsOf(JNIEnv* env, jobject bitmap, QpxImage& storage) {
  // The format is checked before the pixels are locked, so a bitmap of another format is refused
  // without a lock.
  AndroidBitmapInfo info{};
  if (const int code = AndroidBitmap_getInfo(env, bitmap, &info); code < 0) {
    throw bitmapFailure(kCropImage, "AndroidBitmap_getInfo", code);
  }
  if (info.format != ANDROID_BITMAP_FORMAT_RGBA_8888) {
    throw std::runtime_error(kCropImage + ": ERROR_ANDROID_UNSUPPORTED_BITMAP_FORMAT.");
  }
  // Has to stay in scope until cvtColor has read the pixels, as `rgba` is taken from the locked
  // bitmap.
  const LockedBitmap locked(env, bitmap);
  requireLocked(locked, kCropImage);
  const cv::Mat rgba = locked.mat();

  constexpr int kDpi = QpxImage::kDefaultDpi;
  // Three samples in 24 bits per pixel, which matches the three-channel output of the conversion
  // below.
  if (const int code = storage.fromSize(24, 3, rgba.cols, rgba.rows, kDpi, kDpi, true); code < 0) {
    throw bitmapFailure(kCropImage, "QpxImage::fromSize", code);
  }
  cv::Mat colors;
  // Without a clone the Mat shares the pixels of `storage`, so the caller must keep `storage`
  // alive for as long as it uses the returned Mat.
  if (const int code = storage.toMat(colors, /*clone=*/false); code < 0) {
    throw bitmapFailure(kCropImage, "QpxImage::toMat", code);
  }
  // `colors` already has the size and type of the result, so OpenCV writes into the existing
  // buffer. With a mismatch it would allocate a new one, and `storage` would not receive the
  // pixels. The alpha channel is dropped.
  cv::cvtColor(rgba, colors, cv::COLOR_RGBA2BGR);
  return colors;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentCropper_nativeInit(JNIEnv* env, jclass type) {
  return cacheIds(env, [&] { cropperOf.bind(env, type, "m_impl"); });
}

JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentCropper_nativeCreate(JNIEnv* env, jobject) {
  return guarded(env, [] { return newHandle<DocumentCropper>(); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_machine_1vision_DocumentCropper_nativeDispose(
    JNIEnv* env, jobject self) {
  cropperOf.dispose(env, self);
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentCropper_nativeInitializeFromFile(
    JNIEnv* env, jobject self, jstring path, jstring prefix) {
  guarded(env, [&] {
    // Built before the cropper is looked up, so a null path throws while the cropper is still
    // untouched.
    const Configuration configuration = configurationFromFile(env, path);
    cropperOf(env, self).initialize(configuration, jstring_to_wstring(env, prefix));
  });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentCropper_nativeInitializeFromString(
    JNIEnv* env, jobject self, jstring text, jstring prefix) {
  guarded(env, [&] {
    const Configuration configuration = configurationFromText(env, text);
    cropperOf(env, self).initialize(configuration, jstring_to_wstring(env, prefix));
  });
}

JNIEXPORT jobject JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentCropper_nativeCropImage(JNIEnv* env,
                                                                           jobject self,
                                                                           jobject bitmap) {
  const jobject page = loggedOnly(env, [&] {
    // Declared ahead of `image` so that it is destroyed after it; the Mat borrows its pixels.
    QpxImage storage;
    cv::Mat image = colorsOf(env, bitmap, storage);
    // `crop` works on `image` in place, so on success the same variable holds the page to return.
    // When it reports false, Java gets null.
    return cropperOf(env, self).crop(image) ? bitmapOfFrame(env, image, kCropImage) : nullptr;
  });
  env->ExceptionClear();  // Even a page too large for a bitmap is answered with null.
  return page;
}

// A plain function that the library exports under this class's prefix; Java does not call it.
JNIEXPORT void Java_com_tavex_android_jnx_machine_1vision_DocumentCropper_BGRA_cvMat_TO_RGBA_Bitmap(
    const cv::Mat& image, void* pixels, int rowBytes) {
  BGRA_cvMat_TO_RGBA_Bitmap(image, pixels, rowBytes);
}

}  // extern "C"
