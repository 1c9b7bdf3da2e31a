// Shows the classes that binarisation gave the pixels, each in a colour of its own.
#pragma once

#include "engine/core/image.h"

namespace eqpx {

// `labels` is 8-bit. Label 255 is white, and labels without a colour are black.
Image render_label_image(ImageView labels);

}  // namespace eqpx
