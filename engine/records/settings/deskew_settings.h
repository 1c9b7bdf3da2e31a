// The settings of deskew correction, and those that judge the scanner's background.

#pragma once

#include <array>
#include <optional>

#include "engine/core/settings_store.h"

namespace eqpx {

using GammaTable = std::array<uint8_t, 256>;

// A configured method may be larger than any of these, and then counts as bilinear.
enum class ResampleMethod : int { kCropOnly = 0, kNearestNeighbor = 1, kBilinear = 2, kCubic = 3 };

struct deskew_settings_type {
  ResampleMethod resample_method = ResampleMethod::kBilinear;
  std::optional<GammaTable> gamma_lut;
  bool do_fast_rotation = false;
  int target_dpi = 0;                  // Below 1: that of the image.
  bool fill_outside_page = false;      // "CSBkgFil.Enable".
  bool auto_crop = false;              // Spares the fill where the crop follows the page's edges.
  bool fill_color_scanner_bkg = true;  // Else `fill_color`.
  Rgb fill_color;
};

// The colour that is configured for the area outside the page.
Rgb load_fill_color(const SettingsStore& store, Bag bag);

// The nearer `angle` is to 0 or 180 degrees, the cheaper the resampling.
Status CSkwCorr_LoadSettings(const SettingsStore& store, Bag bag, double angle,
                             deskew_settings_type& settings);

struct scanner_bkg_settings_type {
  bool protect_pictures;
  bool do_contour;
  int scanner_bkg_diff;
  int scanner_bkg_fill_dist;
  int picture_reject_coe;
  std::optional<GammaTable> gamma;
};

Status CSBkgDet_LoadSettings(const SettingsStore& store, Bag bag,
                             scanner_bkg_settings_type& settings);

}  // namespace eqpx
