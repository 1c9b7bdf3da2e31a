/*
 * Gives native code the pixels of a Java bitmap by reading the object's private fields through
 * JNI. The pixels are zeroed C memory that nativeAllocate wraps in a direct buffer; locking hands
 * out its address and counts up `locks` in the Java object, unlocking counts down, and nativeFree
 * releases the memory. An address from a lock is good only until then.
 */
#include <android/bitmap.h>

#include <cstdlib>

namespace {

// The private fields of our Bitmap class. Its pixels are a direct buffer, which never moves.
struct BitmapFields {
  jfieldID width, height, rowBytes, format, locks, pixels;
};

const BitmapFields& fieldsOf(JNIEnv* env, jobject bitmap) {
  // Looked up once, on the first bitmap, and reused for later ones, which must therefore be of the
  // same class. The names and type signatures have to match the Java fields.
  static const BitmapFields fields = [&] {
    const jclass type = env->GetObjectClass(bitmap);
    const auto integer = [&](const char* name) { return env->GetFieldID(type, name, "I"); };
    const BitmapFields found = {
        integer("width"),    integer("height"),
        integer("rowBytes"), integer("format"),
        integer("locks"),    env->GetFieldID(type, "pixels", "Ljava/nio/ByteBuffer;")};
    env->DeleteLocalRef(type);
    return found;
  }();
  return fields;
}

}  // namespace

int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info) {
  if (env == nullptr || bitmap == nullptr) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  const BitmapFields& fields = fieldsOf(env, bitmap);
  const auto size = [&](jfieldID id) {
    return static_cast<uint32_t>(env->GetIntField(bitmap, id));
  };
  if (info != nullptr) {
    *info = {size(fields.width), size(fields.height), size(fields.rowBytes),
             env->GetIntField(bitmap, fields.format), 0};
  }
  return ANDROID_BITMAP_RESULT_SUCCESS;
}

int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** pixels) {
  if (env == nullptr || bitmap == nullptr) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  const BitmapFields& fields = fieldsOf(env, bitmap);
  const jobject buffer = env->GetObjectField(bitmap, fields.pixels);
  if (buffer == nullptr) return ANDROID_BITMAP_RESULT_JNI_EXCEPTION;
  // The address outlives the local reference dropped below, since the memory belongs to the C heap
  // and not to the buffer object.
  if (pixels != nullptr) *pixels = env->GetDirectBufferAddress(buffer);
  env->DeleteLocalRef(buffer);
  env->SetIntField(bitmap, fields.locks, env->GetIntField(bitmap, fields.locks) + 1);
  return ANDROID_BITMAP_RESULT_SUCCESS;
}

int AndroidBitmap_unlockPixels(JNIEnv* env, jobject bitmap) {
  if (env == nullptr || bitmap == nullptr) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  const BitmapFields& fields = fieldsOf(env, bitmap);
  const jint locks = env->GetIntField(bitmap, fields.locks);
  // An unlock without a lock is refused, so the count never falls below zero here.
  if (locks == 0) return ANDROID_BITMAP_RESULT_JNI_EXCEPTION;
  env->SetIntField(bitmap, fields.locks, locks - 1);
  return ANDROID_BITMAP_RESULT_SUCCESS;
}

// The natives of our Bitmap class, whose pixels lie outside the Java heap so that recycling a
// bitmap frees them at once.
extern "C" {

JNIEXPORT jobject JNICALL Java_android_graphics_Bitmap_nativeAllocate(JNIEnv* env, jclass,
                                                                      jint bytes) {
  // A size of zero or less takes the same path as a failed allocation and ends in
  // OutOfMemoryError.
  void* const pixels = bytes > 0 ? std::calloc(static_cast<size_t>(bytes), 1) : nullptr;
  if (pixels == nullptr) {
    env->ThrowNew(env->FindClass("java/lang/OutOfMemoryError"), "no memory for a bitmap's pixels");
    return nullptr;
  }
  const jobject buffer = env->NewDirectByteBuffer(pixels, bytes);
  // No buffer holds the memory then, so nativeFree could never reach it.
  if (buffer == nullptr) std::free(pixels);  // An exception is pending.
  return buffer;
}

JNIEXPORT void JNICALL Java_android_graphics_Bitmap_nativeFree(JNIEnv* env, jclass,
                                                               jobject buffer) {
  std::free(env->GetDirectBufferAddress(buffer));
}

}  // extern "C"
