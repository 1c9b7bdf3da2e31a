/*
 * Turns the caller's four corners into the region that limits the page search. The corners are
 * read, widened by the camera margin and clipped to the image; upright boxes are then taken around
 * both versions, and the widened one is cut to whole pixels. Each step needs the one before it.
 */
#include "engine/records/settings/precrop_roi.h"

#include <algorithm>

#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

// Moves each corner outward by `margin` on both axes, but not out of the image.
tetragon_type expanded(const tetragon_type& t, double margin, int width, int height) {
  const auto before = [&](double position) { return std::max(0.0, position - margin); };
  const auto after = [&](double position, int size) {
    return std::min(size - 1.0, position + margin);
  };
  return {{before(t.top_left.x), before(t.top_left.y)},
          {after(t.top_right.x, width), before(t.top_right.y)},
          {before(t.bottom_left.x), after(t.bottom_left.y, height)},
          {after(t.bottom_right.x, width), after(t.bottom_right.y, height)}};
}

// Compares just two corners for each side, so it relies on the corners being labelled correctly.
tetragon_type upright_bounds(const tetragon_type& t) {
  return upright_tetragon(
      std::min(t.top_left.x, t.bottom_left.x), std::min(t.top_left.y, t.top_right.y),
      std::max(t.top_right.x, t.bottom_right.x), std::max(t.bottom_left.y, t.bottom_right.y));
}

Rect whole_pixels_in(const tetragon_type& box) {
  constexpr double kAlmostOne = 0.9999;
  return {truncate(box.top_left.x + kAlmostOne), truncate(box.top_left.y + kAlmostOne),
          truncate(box.bottom_right.x), truncate(box.bottom_right.y)};
}

}  // namespace

std::optional<precrop_roi_type> CSkwDet_LoadPrecropInfo(const SettingsStore& store, Bag bag,
                                                        int width, int height) {
  constexpr double kDiagonal = 1.41421356237;  // The margin is to hold for a page at any angle.
  if (!switch_is_on(store, bag, "CSkewDetect.use_precrop_roi")) return std::nullopt;
  // A missing or smaller margin is raised to the minimum.
  const int margin = std::max(store.get_int(bag, "CSkewDetect.Phone_Camera_Margin.Int").value_or(0),
                              kMinPhoneCameraMargin);
  precrop_roi_type region;
  read_stored(store, bag, kRoiKeys, region.roi);
  region.roi_expanded = expanded(region.roi, margin * kDiagonal, width, height);
  region.roi_bounds = upright_bounds(region.roi);
  region.pixels = whole_pixels_in(upright_bounds(region.roi_expanded));
  return region;
}

}  // namespace eqpx
