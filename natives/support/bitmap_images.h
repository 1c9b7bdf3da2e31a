// Engine images made from Android bitmaps and other pixel sources, converted straight into the
// image's own pixels.
#pragma once

#include <jni.h>

#include <opencv2/core/mat.hpp>
#include <opencv2/imgproc.hpp>

#include "jnx/qpxwrapper/qpx_image.h"

namespace tavex::natives {

// Makes `image` a colour image of this size and converts `source` into its pixels. Returns the
// image's status.
int convertInto(jnx::qpxwrapper::native::QpxImage& image, cv::Size size, int dpi,
                const cv::Mat& source, cv::ColorConversionCodes conversion);

// A colour image of an RGBA_8888 bitmap: kBitmapInaccessible for a bitmap that cannot be read
// or locked, kUnsupportedBitmapFormat for another format, else the image's status.
int fromBitmap(JNIEnv* env, jnx::qpxwrapper::native::QpxImage& image, jobject bitmap, int dpi);

}  // namespace tavex::natives
