// Whether a side of a colour page carries colour content, and whether its paper is coloured. The
// page is clustered at half resolution; edges, fringes around dark text and scanner streaks are
// left out, and what colour remains beyond a mixture of paper, black and white is summed over
// tenth-of-an-inch blocks into a score.

#pragma once

#include "engine/core/image.h"
#include "engine/records/settings/color_settings.h"

namespace eqpx {

enum class ColorContent : unsigned {
  kNone = 1,
  kColoredBackground = 3,
  kLargeArea = 4,  // One colour covers much of the page.
  kLarge = 5,
  kSmallObjects = 6,
};

struct color_detect_result_type {
  bool found_bkg = false;
  bool color_bkg = false;
  Rgb bkg_color;
  ColorContent content = ColorContent::kNone;
  double score = 0;
  int confidence_content = 0;     // 0 to 100.
  int confidence_background = 0;  // 0 to 100.
};

// The score at which one colour alone decides.
inline constexpr double kColorAreaScore = 9999;

// The analysis and then the class. kBadDpi, kBadWidthHeight, kBadLineWidth for a bad image; one of
// fewer than 24 bits has no colour content.
Status detect_color_content(ImageView image, const tetragon_type& corners,
                            const color_detect_settings_type& settings,
                            color_detect_result_type& result);

// The weighted distance of (x, y) from the triangle (0, 0), (a, 0), (b, c); 0 inside it.
double triangle_distance_2d(double a, double b, double c, double x, double y);

}  // namespace eqpx
