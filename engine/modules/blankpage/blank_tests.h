// Blank-page detection: whether a side holds content inside its page, judged by content windows,
// and whether the content of the weaker side of a sheet is only the other side showing through.

#pragma once

#include <span>

#include "engine/core/image.h"
#include "engine/records/page_objects.h"
#include "engine/records/settings/blank_page_settings.h"

namespace eqpx {

struct BlankSide {
  ImageView image;
  tetragon_type corners;  // Of the page, from page detection.
  Rgb scanner_median;     // The scanner's background.
  std::span<const punch_hole_type> holes;
  const blank_page_settings_type* settings = nullptr;
  bool blank = false;  // The verdict.
};

// Tests the front alone, or both sides and then, when both hold content, whether the weaker one
// holds only the other showing through. The images are not changed. kBadDpi, kBadWidthHeight, and
// kImageParam for page corners out of order.
Status detect_blank_pages(BlankSide& front, BlankSide* back);

// The 1-bit test on `image`, which it changes: holes are painted white and small regions removed.
// The polarity of the page is found from a central window.
struct RegionRemoval {
  int size = 0;
  int thickness = 0;
  int length = 0;
};
Status blank_test_bitonal(MutableImageView image, const RegionRemoval& removal,
                          std::span<const punch_hole_type> holes, const tetragon_type& corners,
                          const blank_page_settings_type& settings, bool& blank);

// The gray or colour test on `image`, which it changes: holes and the scanner's background are
// painted in the page's colour. The mask may be empty.
void blank_test_contone(MutableImageView image, std::span<const punch_hole_type> holes,
                        const tetragon_type& corners, const blank_page_settings_type& settings,
                        ImageView scanner_mask, bool& blank);

// Both work images as their own tests left them, at full resolution. May turn the weaker side's
// verdict to blank.
struct BleedThroughSide {
  ImageView image;
  tetragon_type corners;
  Rgb scanner_median;
  Vector<punch_hole_type> holes;
  bool* blank = nullptr;
};
Status check_bleed_through(const blank_page_settings_type& settings, BleedThroughSide front,
                           BleedThroughSide back);

// Every page corner in order: its top above its bottom and its left of its right.
bool corners_in_order(const tetragon_type& corners);

// The diameter to which a listed hole is painted out, for the resolution of the image.
inline int painted_hole_diameter(const punch_hole_type& hole, int x_dpi) {
  return hole.diameter + x_dpi * 8 / 100;
}

}  // namespace eqpx
