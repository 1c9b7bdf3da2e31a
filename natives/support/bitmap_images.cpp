// Engine images of Android bitmaps.

#include "natives/support/bitmap_images.h"

#include "natives/support/bitmaps.h"

namespace tavex::natives {

using jnx::qpxwrapper::native::kAllocationFailed;
using jnx::qpxwrapper::native::kBitmapInaccessible;
using jnx::qpxwrapper::native::kUnsupportedBitmapFormat;
using jnx::qpxwrapper::native::QpxImage;

int convertInto(QpxImage& image, cv::Size size, int dpi, const cv::Mat& source,
                cv::ColorConversionCodes conversion) {
  cv::Mat pixels;
  // Cleared, so that the rows' padding is the same in every run.
  int status = image.fromSize(24, 3, size.width, size.height, dpi, dpi, true);
  if (status >= 0) status = image.toMat(pixels, false);
  if (status < 0) return status;
  // Without memory for one block the engine allocates row by row, and `pixels` is only a copy.
  if (pixels.data != image.Image()->pixels) return kAllocationFailed;
  cv::cvtColor(source, pixels, conversion);
  return status;
}

int fromBitmap(JNIEnv* env, QpxImage& image, jobject bitmap, int dpi) {
  const auto info = bitmapInfo(env, bitmap);
  if (!info) return kBitmapInaccessible;
  if (info->format != ANDROID_BITMAP_FORMAT_RGBA_8888) return kUnsupportedBitmapFormat;
  const LockedBitmap locked(env, bitmap);
  if (!locked) return kBitmapInaccessible;
  const cv::Mat rgba = locked.mat();
  return convertInto(image, rgba.size(), dpi, rgba, cv::COLOR_RGBA2BGR);
}

}  // namespace tavex::natives
