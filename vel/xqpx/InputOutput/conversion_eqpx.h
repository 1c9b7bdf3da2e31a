// Detection images to and from the image engine's record, through the main library's wrapper.
#pragma once

#include "engine/api/eqpx.h"
#include "vel/xqpx/core/qpx_image.h"

namespace tavex::vel::xqpx {

// Replaces `image` by the record's picture: 1-bit records are unpacked into 0 and 255; others
// share the engine's pixels unless `copy`, and the caller then keeps the record alive as long as
// the image uses it. Both resolutions become the record's horizontal one.
void convertFromEqpxImage(eqpx_image_type* record, QpxImage& image, bool copy);

// Overwrites `record` with a new engine image of the picture (packed to 1 bit with `binary`), which
// the caller releases with EQPX_ReleaseImage. When the engine cannot make one the record is
// empty.
void convertToEqpxImage(const QpxImage& image, eqpx_image_type* record, bool binary);

// Forms that are not provided: each raises.
QpxImage convertFromEqpxImage(eqpx_image_type* record);
void convertToEqpxImage(const QpxImage& image);
void convertToEqpxImage(const cv::Mat& matrix, bool copy, bool binary, int dpi);

}  // namespace tavex::vel::xqpx
