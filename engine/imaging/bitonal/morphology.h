// Growing and shrinking the black shapes of a 1-bit image.
#pragma once

#include <optional>

#include "engine/core/image.h"

namespace eqpx {

// Grows black by a pixel. The first and last rows do not spread, and stay black only where others
// reach them. The second form adds the grown shapes to what `destination`, of the same size, holds.
void dilate_black_3x3(MutableImageView image);
void dilate_black_3x3(ImageView source, MutableImageView destination);

// Shrinks black by a pixel. In the first and last rows only the two end pixels can change. The
// second form writes into an image of the same size.
void dilate_white_3x3(MutableImageView image);
void dilate_white_3x3(ImageView source, MutableImageView destination);

// The same within the rows of `window`, its last excluded, and the whole bytes that it touches.
// The image's first row and last two are spared, while its first column turns white.
void dilate_white_3x3_in_window(MutableImageView image, const Rect& window);

// Thickens horizontal strokes by a row above and below, except where that would bring them within
// two rows of other black. `copy` starts as a copy of `source`.
void clean_line_borders(ImageView source, MutableImageView copy);

// The square from `before` pixels above and left of a pixel to `after` below and right of it.
// Signs are ignored and each is at most 7.
struct Window {
  int before = 0;
  int after = 0;
};

// These two copy `source` into `destination`, which may be the same image, and then examine the
// pixels of `rect`, less its last row and column, whose window lies in the image. kImageParam
// unless both are 1-bit and agree in format and stride.

// Whitens the pixels whose window is not all black.
Status erode_black(ImageView source, Window window, std::optional<Rect> rect,
                   MutableImageView destination);

// Blackens the window of each black pixel, as far as `mask` is black if there is one.
Status dilate_black_masked(ImageView source, Window window, std::optional<Rect> rect,
                           ImageView mask, MutableImageView destination);

struct CleanRegion {
  // Black goes unless it is near a square that is all black. Callers that speak of two strengths
  // x and y mean `{.before = y, .after = x}`.
  Window window;
  bool remove_specks = false;  // Cores of up to 2 x 2 pixels do not count.
  std::optional<Rect> rect;
};

// An opening that strips thin lines and specks. kImageParam unless `destination`, which may be the
// source, has the source's format.
Status extract_clean_region(ImageView source, const CleanRegion& settings,
                            MutableImageView destination);

}  // namespace eqpx
