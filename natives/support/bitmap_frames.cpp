#include "natives/support/bitmap_frames.h"

#include <cstdint>
#include <opencv2/imgproc.hpp>

namespace tavex::natives {
namespace {

// These spread 5 and 6 bits over the whole range of a byte, so that white stays white.
uint8_t widenFiveBits(unsigned value) { return static_cast<uint8_t>((value * 527 + 23) >> 6); }
uint8_t widenSixBits(unsigned value) { return static_cast<uint8_t>((value * 259 + 23) >> 6); }

// Empty without memory.
cv::Mat allocateFrame(const AndroidBitmapInfo& info) {
  try {
    return cv::Mat(static_cast<int>(info.height), static_cast<int>(info.width), CV_8UC4);
  } catch (const cv::Exception&) {
    return {};
  }
}

}  // namespace

int RGBA_Bitmap_TO_BGRA_cvMat(cv::Mat& frame, const void* pixels, int rowBytes) {
  if (frame.empty()) return frame.rows;
  const cv::Mat source(frame.size(), CV_8UC4, const_cast<void*>(pixels), rowBytes);
  cv::cvtColor(source, frame, cv::COLOR_RGBA2BGRA);
  return frame.rows;
}

int RGB565_Bitmap_TO_BGRA_cvMat(cv::Mat& frame, const void* pixels, int rowBytes) {
  const int width = frame.cols;
  for (int y = 0; y < frame.rows; ++y) {
    const uint8_t* source = static_cast<const uint8_t*>(pixels) + ptrdiff_t{y} * rowBytes;
    uint8_t* target = frame.ptr(y);
    for (int x = 0; x < width; ++x, source += 2, target += 4) {
      const unsigned pixel = source[0] | source[1] << 8;
      target[0] = widenFiveBits(pixel & 0x1F);
      target[1] = widenSixBits(pixel >> 5 & 0x3F);
      target[2] = widenFiveBits(pixel >> 11);
      target[3] = 255;
    }
  }
  return frame.rows;
}

cv::Mat frameOfBitmap(JNIEnv* env, jobject bitmap, const std::string& nativeName) {
  const auto failure = [&](const std::string& text) {
    return std::runtime_error(nativeName + ": " + text);
  };
  const auto info = bitmapInfo(env, bitmap);
  if (!info) throw failure("Could not get bitmap info.");
  const bool isRgba = info->format == ANDROID_BITMAP_FORMAT_RGBA_8888;
  if (!isRgba && info->format != ANDROID_BITMAP_FORMAT_RGB_565) {
    throw failure("Invalid bitmap format.");
  }

  const LockedBitmap locked(env, bitmap);
  requireLocked(locked, nativeName);
  cv::Mat frame = allocateFrame(*info);
  if (frame.empty()) throw failure("Could not allocate frame memory.");

  const auto convert = isRgba ? RGBA_Bitmap_TO_BGRA_cvMat : RGB565_Bitmap_TO_BGRA_cvMat;
  convert(frame, locked.pixels(), static_cast<int>(info->stride));
  return frame;
}

void BGRA_cvMat_TO_RGBA_Bitmap(const cv::Mat& frame, void* pixels, int rowBytes) {
  if (frame.empty()) return;
  cv::Mat target(frame.size(), CV_8UC4, pixels, rowBytes);
  if (frame.type() == CV_8UC1) cv::cvtColor(frame, target, cv::COLOR_GRAY2RGBA);
  if (frame.type() == CV_8UC3) cv::cvtColor(frame, target, cv::COLOR_BGR2RGBA);
  if (frame.type() == CV_8UC4) cv::cvtColor(frame, target, cv::COLOR_BGRA2RGBA);
}

jobject bitmapOfFrame(JNIEnv* env, const cv::Mat& frame, const std::string& nativeName) {
  if (frame.empty()) return nullptr;
  const jobject bitmap = createBitmap(env, frame.cols, frame.rows);
  const LockedBitmap locked(env, bitmap);
  requireLocked(locked, nativeName);
  BGRA_cvMat_TO_RGBA_Bitmap(frame, locked.pixels(), static_cast<int>(locked.info().stride));
  return bitmap;
}

std::runtime_error bitmapFailure(const std::string& nativeName, const char* step, int code) {
  return std::runtime_error(nativeName + ": " + step + ". Error code: " + std::to_string(code) +
                            ".");
}

void requireLocked(const LockedBitmap& locked, const std::string& nativeName) {
  if (!locked) throw bitmapFailure(nativeName, "Could not lock pixels", locked.result());
}

}  // namespace tavex::natives
