// The settings of punch-hole detection and of hole fill. Distances "at 300 dpi" become pixels of
// the working image as value x dpi / 300.

#pragma once

#include "engine/core/settings_store.h"

namespace eqpx {

struct punch_hole_settings_type {
  bool find_round = true;
  bool find_rect = true;
  bool find_columns = true;
  int step_in_round = 15;  // From the page's edge to the search band, at 300 dpi.
  int step_in_rect = 15;
  int step_in_column = 15;
  uint8_t scanner_bkg_thr1 = 20;  // Limits of the threshold of the background seen through holes.
  uint8_t scanner_bkg_thr2 = 40;
  int good_hole_percent = 50;
  int min_to_max_perc = 70;
  int mask_fill_percent = 80;
  int margin = 16;  // Pixels of the working image.
  int margin_coe = 20;
  int min_hole_conf = 82;
  int min_single_hole_conf = 94;
  int min_hole_diameter = 36;  // At 300 dpi.
  int small_hole_diameter_thr = 57;
  int max_hole_diameter = 120;
  int max_margin_count = 2;
  int min_small_holes = 5;
  int min_small_rect_holes = 4;
  int mask_width_round = 310;  // Width of the search band, at 300 dpi.
  int mask_width_rect = 150;
  int mask_width_column = 150;
  int hole_mask_aspect_ratio = 40;
  int hole_mask_aspect_ratio_rect = 20;
  int core_threshold_round = 90;
  int core_threshold_rect = 95;
  int comp_hole_perc = 80;
  int comp_hole_perc_rect = 87;
  int skip = 2;  // Gap bridged while an edge is sought, at 300 dpi.
};

// Runs when holes are to be filled or ignored, and the host has not found them already.
Status CHoleDet_IsEnabled(SettingsStore& store, Bag bag, bool& enabled);

Status CHoleDet_LoadSettings(const SettingsStore& store, Bag bag,
                             punch_hole_settings_type& settings);

struct fill_holes_settings_type {
  int step_in_dist = 15;  // Of the page, inside which background is sampled, at 300 dpi.
  int delta_diameter = 9;
  int rect_margin = 9;
  int fill_type = 2;  // 2: round holes of gray and colour pages continue the texture around.
  int local_bkg_count_perc = 30;
  int max_num_local_bkg = 5;  // At most 8.
  int bkg_co_occ_perc = 60;
  int smooth_dist = 10;  // Pixels.
};

inline constexpr int kMaxLocalBackgrounds = 8;

// kBadSetting for no background or a smoothing distance below 1.
Status CHoleFil_LoadSettings(const SettingsStore& store, Bag bag,
                             fill_holes_settings_type& settings);

}  // namespace eqpx
