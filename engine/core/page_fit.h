// Guesses the resolution of a photograph from the size of the page that it is taken to show.
#pragma once

#include <algorithm>

#include "engine/core/image.h"

namespace eqpx {

// The dots per inch at which the image, less a small margin, just holds a page of the given sides.
inline int image_fit_scale(int long_side_tenths_inch, int short_side_tenths_inch, ImageView image) {
  constexpr int kMaxMargin = 100;
  const int64_t shorter = std::min(image.width(), image.height());
  const int64_t longer = std::max(image.width(), image.height());
  const int64_t margin = std::min<int64_t>(shorter / 20, kMaxMargin);
  return static_cast<int>(std::min((longer - margin) * 10 / long_side_tenths_inch,
                                   (shorter - margin) * 10 / short_side_tenths_inch));
}

}  // namespace eqpx
