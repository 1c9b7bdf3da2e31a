// Android bitmaps: making one, and reaching its pixels as a matrix.
#pragma once

#include <android/bitmap.h>
#include <jni.h>

#include <opencv2/core/mat.hpp>
#include <optional>

namespace tavex::natives {

// A new ARGB_8888 bitmap. Java's exception for a bad size is passed on as JavaExceptionPending.
jobject createBitmap(JNIEnv* env, int width, int height);

// Nothing for a null or unreadable bitmap.
std::optional<AndroidBitmapInfo> bitmapInfo(JNIEnv* env, jobject bitmap);

// Holds a bitmap's pixels in place while it lives.
class LockedBitmap {
 public:
  LockedBitmap(JNIEnv* env, jobject bitmap);
  LockedBitmap(const LockedBitmap&) = delete;
  LockedBitmap& operator=(const LockedBitmap&) = delete;
  ~LockedBitmap();

  // Whether the pixels could be locked; they and their description are for use only then.
  explicit operator bool() const { return m_result >= 0; }
  // The platform's code for a failure.
  int result() const { return m_result; }

  const AndroidBitmapInfo& info() const { return m_info; }
  void* pixels() const { return m_pixels; }

  // A header over the pixels: 4 channels for RGBA_8888, 2 for RGB_565 and empty for other formats.
  cv::Mat mat() const;

 private:
  JNIEnv* m_env;
  jobject m_bitmap;
  AndroidBitmapInfo m_info{};
  void* m_pixels = nullptr;
  int m_result;
};

}  // namespace tavex::natives
