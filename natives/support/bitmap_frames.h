// Turns an Android bitmap into a frame, a matrix of blue, green, red and alpha bytes, and back.
#pragma once

#include <jni.h>

#include <opencv2/core/mat.hpp>
#include <stdexcept>
#include <string>

#include "natives/support/bitmaps.h"

namespace tavex::natives {

// Both fill `frame`, which already has its size and four channels, from pixel rows that lie
// `rowBytes` apart, and return its number of rows.
int RGBA_Bitmap_TO_BGRA_cvMat(cv::Mat& frame, const void* pixels, int rowBytes);
int RGB565_Bitmap_TO_BGRA_cvMat(cv::Mat& frame, const void* pixels, int rowBytes);

// A copy of an RGBA_8888 or RGB_565 bitmap. Failures are std::runtime_error, with a text that
// begins with `nativeName`.
cv::Mat frameOfBitmap(JNIEnv* env, jobject bitmap, const std::string& nativeName);

// Writes a grey, BGR or BGRA matrix as RGBA pixels; any other matrix writes nothing.
void BGRA_cvMat_TO_RGBA_Bitmap(const cv::Mat& frame, void* pixels, int rowBytes);

// A new ARGB_8888 bitmap of such a matrix, or null for an empty one. Fails like frameOfBitmap.
jobject bitmapOfFrame(JNIEnv* env, const cv::Mat& frame, const std::string& nativeName);

// The failure "<nativeName>: <step>. Error code: <code>."
std::runtime_error bitmapFailure(const std::string& nativeName, const char* step, int code);

// Throws such a failure unless the pixels are locked.
void requireLocked(const LockedBitmap& locked, const std::string& nativeName);

}  // namespace tavex::natives
