// Tells a scanner's background from the page, and paints it. Gray images take the blue of a colour.
#pragma once

#include "engine/core/image.h"

namespace eqpx {

struct ContentSearch {
  Rgb low;  // The background lies in this range, or is pure black.
  Rgb high;
  int margin = 0;  // Pixels by which it is grown.
  // With this on, all is content if over an inch of rows cross two or more wide shapes, and the
  // shapes crossed outnumber `picture_percent` of those rows.
  bool detect_pictures = false;
  int picture_percent = 0;
};

// Makes a 1-bit `mask` of a gray or colour image: white for the background that reaches the image's
// border, black for content and all that it encloses.
Status find_blank_page_content(ImageView source, const ContentSearch& search, Image& mask);

// Paints where the 1-bit `mask` is white; a 1-bit image turns white there. A mask of another size
// is scaled by the ratio of the widths, and an empty one does nothing.
void paint_color_through_mask(MutableImageView image, ImageView mask, Rgb color);

// In gray levels.
struct BlurredEdge {
  int step = 0;       // An edge is higher than this,
  int spread = 0;     // and the plateaus at its ends turn back by less than this
  int tolerance = 0;  // and run on by less than this.
};

// Carries the dark side of each blurred edge of `source` two pixels up its ramp, in `destination`.
// kImageParam unless both are gray or colour images of one size.
Status fill_scanner_background(ImageView source, const BlurredEdge& edge,
                               MutableImageView destination);

}  // namespace eqpx
