// Seeded sets of hard renders, each case made from its number alone: small, soft and grey
// passport zones, cheques whose code line ends on a patterned ground, and serif pages set tight.
// The networks never learn from these generators, so the sets measure them on unseen cases.
#pragma once

#include <string>

#include "tests/support/documents.h"

namespace test_support {

struct RenderedCase {
  cv::Mat image;          // BGR.
  int dpi;                // As far as the image can be said to have one.
  Lines truth;            // The zone's lines, the code line, or the page's lines.
  int quarter_turns = 0;  // Clockwise, applied last.
};

// How a phone photographs a small travel document.
struct SmallPhotograph {
  double capital_pixels = 9;  // Of the zone, as photographed.
  double blur = 0.7;          // Pixels, as photographed.
  int jpeg_quality = 75;
  double zoom = 2.6;  // The enlargement after compression, bicubic.
  int frame = 80;     // Pixels of dark desk around the document, once enlarged.
  int desk_level = 40;
  double degrees = 0;
  unsigned seed = 1;
  double dpi() const;  // Of the enlarged picture.
};

// `document` rendered at `render_dpi`, photographed so.
cv::Mat photograph_small(const cv::Mat& document, int render_dpi, const SmallPhotograph& photo);

// A passport (two lines of 44) or a card (three of 30) with valid check digits and often zeros
// in its number, photographed with 7 to 12 pixel capitals in ink 80 to 120 levels from the paper,
// blurred, compressed as JPEG of quality 70 to 85, enlarged 2.6 to 4 times in a dark frame, and
// turned a quarter at random.
RenderedCase rendered_zone(unsigned number);

// A cheque whose code line lies on a white strip that ends before the cheque's edge, over a
// patterned ground, upright: turn it for the other directions.
RenderedCase rendered_cheque(unsigned number);

// A page of serif prose, upright or italic, rich in ligatures, its letters set tight and its words
// spaced a third to half an em apart, as a justified book line spaces them.
RenderedCase rendered_serif_page(unsigned number);

}  // namespace test_support
