/*
 * Prepares the 1-bit image in which a page's edges are searched. Gray or colour input is
 * thresholded by local contrast and its margins are whitened; pixels near the borders that fall
 * outside the background thresholds can be blackened in the result. Streak columns are found in
 * the bitmap, checked against the input and flagged for the line scan. The steps share no state
 * but the bitmap they are handed.
 */
#include "engine/pagedetect/bitonal/search_image.h"

#include "engine/core/bits.h"
#include "engine/imaging/pixel_rows.h"
#include "engine/imaging/tone/convert.h"
#include "engine/imaging/tone/local_contrast.h"
#include "engine/pagedetect/bitonal/streak_columns.h"
#include "engine/pagedetect/frame/pixel_settings.h"

namespace eqpx::pagedetect {
namespace {

// The strip of `area` that lies along one of its sides.
Rect strip_along(Side side, Rect area, int thickness) {
  // Both ends are inclusive: from left 0 a thickness of 5 ends at column 4, while a thickness of 0
  // ends at -1 and leaves the strip empty.
  at(area, opposite(side)) = at(area, side) + inward(side) * (thickness - 1);
  return area;
}

}  // namespace

Status binarize_for_search(ImageView input, const page_detect_settings_type& settings,
                           Image& binarized) {
  constexpr int kNearBrightest = 192;
  // Stays empty for gray input, which is then thresholded directly.
  const Image gray = input.is_gray() ? Image() : make_gray(input, {2, 11, 3});
  binarized = make_image(input.format().as_bitonal(), kBlack);
  const LocalContrast contrast = {
      .contrast = static_cast<uint32_t>(settings.page_detect_contrast_thr),
      .alpha = kNearBrightest};
  EQPX_TRY(threshold_local_contrast(gray.empty() ? input : ImageView(gray), contrast, binarized));
  // Follows the threshold, so that contrast found in the margins is wiped out.
  for (Side side : kAllSides) {
    const Rect margin = strip_along(side, input.bounds(), settings.offsets[side]);
    if (!margin.empty()) bitonal_fill_rect(binarized, margin, true);
  }
  return Status::kOk;
}

void blacken_border_foreground(ImageView input, const page_detect_settings_type& settings,
                               MutableImageView binarized) {
  const int channels = input.bits() / 8;
  if (channels == 0) return;
  const auto dark = imaging::pixel_bytes(settings.bkg_thresholds.dark);
  const auto bright = imaging::pixel_bytes(settings.bkg_thresholds.bright);
  const Rect area = area_inside_offsets(input, settings).clipped_to(input.bounds());
  const int inch = std::min(input.x_dpi(), 4 * std::max(input.width(), input.height()));
  for (Side side : kAllSides) {
    // At 300 dpi the bands are 300 pixels wide at the left and right and 75 high at the top and
    // bottom, unless the area ends sooner.
    const Rect band = strip_along(side, area, is_vertical(side) ? inch : inch / 4).clipped_to(area);
    for (int y = band.top; y <= band.bottom; ++y) {
      for (int x = band.left; x <= band.right; ++x) {
        const uint8_t* pixel = input.pixel(x, y);
        for (int c = 0; c < channels; ++c) {
          // One channel outside its range is enough; the limits themselves still count as
          // background.
          if (pixel[c] < dark[c] || pixel[c] > bright[c]) set_black(binarized.row(y), x);
        }
      }
    }
  }
}

Status mark_streak_columns(ImageView bitonal, ImageView input, bool white_background,
                           const page_detect_settings_type& settings, edges_struct& edges) {
  Vector<streak_column_type> streaks;
  EQPX_TRY(find_streak_columns(bitonal, settings.perc_packed_height_for_streak, streaks));
  verify_streak_columns(bitonal, input, settings.thr_streak_color_edge,
                        settings.thr_streak_conf_percent, streaks);
  for (const streak_column_type& streak : streaks) {
    // Only streaks of the background's colour are flagged, together with both neighbours: column
    // 40 flags 39 to 41. The bounds keep all three inside an array as long as the image is wide.
    if (streak.is_white() == white_background && streak.column >= 2 &&
        streak.column < bitonal.width() - 1) {
      std::fill_n(edges.streak_flags.begin() + streak.column - 1, 3, 1);
    }
  }
  edges.top_streaks = edges.bottom_streaks = edges.streak_flags;
  return Status::kOk;
}

}  // namespace eqpx::pagedetect
