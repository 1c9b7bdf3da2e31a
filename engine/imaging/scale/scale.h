// Scaling by any factors, or to an exact size. `result` is replaced, and may be the source itself.
#pragma once

#include "engine/core/image.h"

namespace eqpx {

// Scales a gray or colour image, and its resolutions. Sizes are rounded up, except that equal
// factors of 1/n, 2/3, 3/4, 3/2, 2 and 3 go to the routines of fixed_ratio.h and get their sizes.
// kImageParam for a factor that is not positive, or a 1-bit source that would change size.
Status scale_image(ImageView source, double x_factor, double y_factor, Image& result);

// Resamples one direction of a gray or colour image to a new length, larger or smaller. Each pixel
// is the mean of the exact area that it covers.
Status resample_by_area(ImageView source, Axis axis, int length, Image& result);

// How one direction is to change: exactly one of the two must be positive.
struct ScaleTarget {
  int size = 0;
  double factor = 0;
};

// Scales an image of any depth; a 1-bit one passes through gray. If a direction is not given in
// exactly one way, the result is empty and the status kOk. Fails for a malformed source.
Status scale_image_to_size(ImageView source, ScaleTarget width, ScaleTarget height, Image& result);

}  // namespace eqpx
