// Turns an Android bitmap into a frame: a matrix of blue, green, red and alpha bytes.
#pragma once

#include <jni.h>

#include <opencv2/core/mat.hpp>
#include <string>

namespace tavex::natives {

// Both fill `frame`, which already has its size and four channels, from pixel rows that lie
// `rowBytes` apart, and return its number of rows.
int RGBA_Bitmap_TO_BGRA_cvMat(cv::Mat& frame, const void* pixels, int rowBytes);
int RGB565_Bitmap_TO_BGRA_cvMat(cv::Mat& frame, const void* pixels, int rowBytes);

// A copy of an RGBA_8888 or RGB_565 bitmap. Failures are std::runtime_error, with a text that
// begins with `nativeName`.
cv::Mat frameOfBitmap(JNIEnv* env, jobject bitmap, const std::string& nativeName);

}  // namespace tavex::natives
