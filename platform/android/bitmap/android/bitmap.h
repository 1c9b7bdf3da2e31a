// Pixel access to the android.graphics.Bitmap of java/, for hosts that are not Android.
#pragma once

#include <jni.h>

#include <cstdint>

extern "C" {

enum {
  ANDROID_BITMAP_RESULT_SUCCESS = 0,
  ANDROID_BITMAP_RESULT_BAD_PARAMETER = -1,
  ANDROID_BITMAP_RESULT_JNI_EXCEPTION = -2,
};

enum AndroidBitmapFormat {
  ANDROID_BITMAP_FORMAT_NONE = 0,
  ANDROID_BITMAP_FORMAT_RGBA_8888 = 1,  // Bytes in the order red, green, blue, alpha.
  ANDROID_BITMAP_FORMAT_RGB_565 = 4,    // One 16-bit word, red in its top bits.
};

struct AndroidBitmapInfo {
  uint32_t width;
  uint32_t height;
  uint32_t stride;  // Bytes from one row to the next.
  int32_t format;
  uint32_t flags;
};

int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info);

// The pixels stay in place until the matching unlock. A recycled bitmap cannot be locked.
int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** pixels);
int AndroidBitmap_unlockPixels(JNIEnv* env, jobject bitmap);
}
