/*
 * Carries pictures between the engine's record and QpxImage, with the wrapper's image object as
 * the go-between. On the way in, the record becomes a matrix that is then wrapped, and a non-zero
 * status raises with the engine's own text. On the way out, a failed status is not raised.
 */
#include "vel/xqpx/InputOutput/conversion_eqpx.h"

#include <string>

#include "jnx/qpxwrapper/qpx.h"
#include "jnx/qpxwrapper/qpx_image.h"
#include "vel/xqpx/InputOutput/conversion.h"
#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx {
namespace {

using jnx::qpxwrapper::native::Qpx;
using EngineImage = jnx::qpxwrapper::native::QpxImage;

void raiseEngineFailure(int status) {
  XQPX_ERROR(core::kErrorImageType,
             std::string("xqpx::convertFromEqpxImage(): ") + Qpx::error(status));
}

}  // namespace

void convertFromEqpxImage(eqpx_image_type* record, QpxImage& image, bool copy) {
  EngineImage adopted;
  if (const int status = adopted.fromEqpxImage(record); status != 0) raiseEngineFailure(status);
  cv::Mat pixels;
  if (const int status = adopted.toMat(pixels, copy); status != 0) raiseEngineFailure(status);
  // toMat() has already copied if that was asked, so wrapping is enough. The assignment binds
  // `image` to a new record: its earlier copies keep their old picture, and the resolution must be
  // set afterwards.
  image = convertFromMat(pixels, false);
  image.xDpi(adopted.getDPI());
  image.yDpi(adopted.getDPI());
}

void convertToEqpxImage(const QpxImage& image, eqpx_image_type* record, bool binary) {
  EngineImage created;
  // A failure leaves the wrapper's record empty, which the caller then receives.
  (void)created.fromMat(image.detail().mat, true, binary, image.xDpi());
  // The caller becomes the owner of the record's memory, so the wrapper has to give it up before
  // its destructor runs.
  created.AbandonEqpxMemory();
  *record = *created.Image();
}

QpxImage convertFromEqpxImage(eqpx_image_type*) {
  XQPX_ERROR(core::kErrorInconsistent, "Not implemented yet.");
}

void convertToEqpxImage(const QpxImage&) {
  XQPX_ERROR(core::kErrorInconsistent, "Not implemented yet.");
}

void convertToEqpxImage(const cv::Mat&, bool, bool, int) {
  XQPX_ERROR(core::kErrorInconsistent, "Not implemented yet.");
}

}  // namespace tavex::vel::xqpx
