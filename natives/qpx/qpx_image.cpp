// The natives of com.tavex.android.jnx.qpx.QpxImage. Each leaves its status in the field m_rc.

#include "jnx/qpxwrapper/qpx_image.h"

#include <opencv2/imgproc.hpp>

#include "natives/support/bitmap_frames.h"
#include "natives/support/bitmap_images.h"
#include "natives/support/handles.h"
#include "natives/support/java_values.h"
#include "natives/support/jni_base.h"

using namespace tavex::natives;
using namespace tavex::jnx::qpxwrapper::native;

namespace {

// Used when Java calls the form of nativeToFile that takes no quality.
constexpr int kDefaultQuality = 90;

// Finds the native image of a Java object through its m_impl field. Like `statusField`, it is
// bound once for the class, before the other natives run.
HandleField<QpxImage> imageOf;
jfieldID statusField;

// Runs `action(image)` on the object's image, and stores and returns its status.
template <class Action>
jint withStatus(JNIEnv* env, jobject self, Action action) {
  // If the action throws, the store is skipped: m_rc keeps the status of an earlier call, and the
  // exception tells Java of the failure.
  return guarded(env, [&] {
    const jint status = action(imageOf(env, self));
    env->SetIntField(self, statusField, status);
    return status;
  });
}

// Sets `result` only at the very end, so on every failure the caller keeps the null it started
// with.
int toBitmap(JNIEnv* env, const QpxImage& image, jobject& result) {
  cv::Mat pixels;
  if (const int status = image.toMat(pixels, false); status < 0) return status;
  // A status of success may still come with no pixels, and Android refuses to create a bitmap of
  // zero width or height.
  if (pixels.empty()) return VEQPX_IP_IMAGE_PARAM_ERROR;

  const jobject bitmap = createBitmap(env, pixels.cols, pixels.rows);
  const LockedBitmap locked(env, bitmap);
  if (!locked) return kBitmapInaccessible;
  // The stride is the length of a bitmap row in bytes, which may exceed four times the width, so
  // it is passed along and not computed.
  BGRA_cvMat_TO_RGBA_Bitmap(pixels, locked.pixels(), static_cast<int>(locked.info().stride));
  result = bitmap;
  return EQPX_IP_SUCCESS;
}

// A header over `rows` unpadded rows at the start of the array; empty if it does not hold them.
cv::Mat planeOf(const ByteArrayElements& array, int width, int64_t rows) {
  // `rows` is 64 bits wide, so the product is too: 50000 x 50000 is 2500000000, which would
  // overflow an int. An array longer than needed is accepted, and its tail is ignored.
  if (width <= 0 || rows <= 0 || width * rows > std::ssize(array.bytes())) return {};
  // The cast loses nothing, because the check has bounded `rows` by the array's length. The matrix
  // only points into the array, which has to outlive it.
  return cv::Mat(static_cast<int>(rows), width, CV_8UC1, array.bytes().data());
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_qpx_QpxImage_nativeStaticInitializer(JNIEnv* env, jclass type) {
  return cacheIds(env, [&] {
    imageOf.bind(env, type, "m_impl");
    statusField = fieldId(env, type, "m_rc", "I");
  });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_qpx_QpxImage_nativeCreate(JNIEnv* env,
                                                                             jobject self) {
  // Clears the status that Java reads after construction. The address is returned and not stored
  // here, so Java has to put it into m_impl.
  env->SetIntField(self, statusField, EQPX_IP_SUCCESS);
  return guarded(env, [] { return newHandle<QpxImage>(); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_qpx_QpxImage_nativeDispose(JNIEnv* env,
                                                                             jobject self) {
  // The image goes first, and then m_rc is reset, so no status of the old image remains.
  imageOf.dispose(env, self);
  env->SetIntField(self, statusField, EQPX_IP_SUCCESS);
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_qpx_QpxImage_nativeFromFile(JNIEnv* env,
                                                                              jobject self,
                                                                              jstring path) {
  // The path is converted within the action, so a failure there is raised and leaves m_rc
  // unchanged.
  return withStatus(env, self, [&](QpxImage& image) {
    return image.fromFile(jstring_to_utf8_string(env, path));
  });
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_qpx_QpxImage_nativeToFile__Ljava_lang_String_2I(
    JNIEnv* env, jobject self, jstring path, jint quality) {
  // The quality goes to the image as given, with no range check here.
  return withStatus(env, self, [&](QpxImage& image) {
    return image.toFile(jstring_to_utf8_string(env, path), quality);
  });
}

// The suffix after the two underscores lists the parameter types, since Java overloads
// nativeToFile; it must follow any change of the Java signature.
JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_qpx_QpxImage_nativeToFile__Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring path) {
  // Calls the other native as a plain function, so the guard and the storing of the status happen
  // there, once.
  return Java_com_tavex_android_jnx_qpx_QpxImage_nativeToFile__Ljava_lang_String_2I(
      env, self, path, kDefaultQuality);
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_qpx_QpxImage_nativeFromBitmap(JNIEnv* env,
                                                                                jobject self,
                                                                                jobject bitmap,
                                                                                jint dpi) {
  return withStatus(env, self,
                    [&](QpxImage& image) { return fromBitmap(env, image, bitmap, dpi); });
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_qpx_QpxImage_fromNv21(JNIEnv* env, jobject self,
                                                                        jbyteArray frame,
                                                                        jint width, jint height,
                                                                        jint dpi) {
  return withStatus(env, self, [&](QpxImage& image) -> int {
    // Declared before `planes`, which points into it, so that the bytes are still held while the
    // conversion reads them.
    const ByteArrayElements bytes(env, frame);
    // Half as many rows of chroma follow the luma, one pair of samples for 2 x 2 pixels.
    const cv::Mat planes = planeOf(bytes, width, int64_t{height} + height / 2);
    // An odd side would leave pixels without their pair of chroma samples, so it is refused like
    // an array that is too short. A frame of 640 x 480 needs 480 + 240 = 720 rows of 640, or
    // 460800 bytes.
    if (planes.empty() || width % 2 != 0 || height % 2 != 0) return VEQPX_IP_IMAGE_PARAM_ERROR;
    // The size is passed separately because `planes` is half as high again as the picture: 720
    // rows for 480.
    return convertInto(image, {width, height}, dpi, planes, cv::COLOR_YUV2BGR_NV21);
  });
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_qpx_QpxImage_fromGrayscale(
    JNIEnv* env, jobject self, jbyteArray pixels, jint width, jint height, jint dpi) {
  return withStatus(env, self, [&](QpxImage& image) -> int {
    const ByteArrayElements bytes(env, pixels);
    const cv::Mat gray = planeOf(bytes, width, height);
    if (gray.empty()) return VEQPX_IP_IMAGE_PARAM_ERROR;
    // The copy is needed because `gray` borrows the bytes of the Java array, which are held only
    // during this call.
    return image.fromMat(gray, /*copy=*/true, /*packBinary=*/false, dpi);
  });
}

JNIEXPORT jobject JNICALL Java_com_tavex_android_jnx_qpx_QpxImage_nativeToBitmap(JNIEnv* env,
                                                                                 jobject self) {
  jobject bitmap = nullptr;
  // The returned status is dropped here, as Java gets the bitmap or null and finds the reason in
  // m_rc.
  withStatus(env, self, [&](QpxImage& image) { return toBitmap(env, image, bitmap); });
  return bitmap;
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_qpx_QpxImage_nativeScale(
    JNIEnv* env, jobject self, jint width, jint height, jlong target, jdouble factor) {
  // This object is the source and `target` takes the result, yet the status goes into this
  // object's m_rc and not into that of the target's Java object.
  withStatus(env, self, [&](QpxImage& image) {
    return fromHandle<QpxImage>(target).receive(image, [&](eqpx_image_type* scaled) {
      // Without a fill colour, the rest of the box takes that of the image's border.
      return EQPX_ScaleImage(width, height, nullptr, EQPX_ALIGN_START, EQPX_ALIGN_START, scaled,
                             factor, *image.Image());
    });
  });
}

}  // extern "C"
