// A region, given by the caller, that narrows the search for the page.

#pragma once

#include <optional>

#include "engine/records/settings/stored_value.h"

namespace eqpx {

inline constexpr int kMinPhoneCameraMargin = 35;

// They hold the pre-crop region, or the region of a text snippet.
inline constexpr Keys<8> kRoiKeys = {
    "CSkewDetect.roi_top_left_x.Double",     "CSkewDetect.roi_top_left_y.Double",
    "CSkewDetect.roi_top_right_x.Double",    "CSkewDetect.roi_top_right_y.Double",
    "CSkewDetect.roi_bottom_left_x.Double",  "CSkewDetect.roi_bottom_left_y.Double",
    "CSkewDetect.roi_bottom_right_x.Double", "CSkewDetect.roi_bottom_right_y.Double"};

struct precrop_roi_type {
  tetragon_type roi{};           // As given.
  tetragon_type roi_expanded{};  // Widened by the camera margin and clipped to the image.
  tetragon_type roi_bounds{};    // The upright box around `roi`.
  Rect pixels{0, 0, 0, 0};       // The whole pixels that span `roi_expanded`.
};

// The region in an image of that size; none unless "CSkewDetect.use_precrop_roi" is 1.
std::optional<precrop_roi_type> CSkwDet_LoadPrecropInfo(const SettingsStore& store, Bag bag,
                                                        int width, int height);

}  // namespace eqpx
