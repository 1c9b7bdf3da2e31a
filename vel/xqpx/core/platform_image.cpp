/*
 * Both functions return a new PlatformImageDetail; it has no picture, so cloning has nothing to
 * copy.
 */
#include "vel/xqpx/core/platform_image.h"

namespace tavex::vel::xqpx::detail {

std::shared_ptr<PlatformImage> PlatformImage::create() {
  return std::make_shared<PlatformImageDetail>();
}

std::shared_ptr<PlatformImage> PlatformImageDetail::clone() const {
  return std::make_shared<PlatformImageDetail>();
}

}  // namespace tavex::vel::xqpx::detail
