// The settings of colour detection, colour drop-out and background bleach.

#pragma once

#include "engine/core/settings_store.h"

namespace eqpx {

struct color_detect_settings_type {
  int cluster_dist = 1;  // Radius of a colour cluster in histogram bins.
  int max_color_clusters = 128;
  int step_inside = 75;  // Of the page's sides, at 300 dpi.
  int min_background_perc = 50;
  int large_color_perc = 15;
  int min_class_count = 26;
  int radius = 5;  // Of fringes and streaks, in full-resolution pixels.
  int dark_thr = 64;
  double large_color_threshold = 25.0;
  double small_color_threshold = 6.6;
  int dark_gray = 64;
  int light_gray = 128;
  int num_horz_streaks = 3;
  int num_vert_streaks = 7;
  int thr_horz_streaks = 40;
  int thr_vert_streaks = 40;
  int bkg_channel_diff_thr = 16;
  int bkg_channel_brightness_thr = 32;
  int min_edge_strength = 48;
  int max_area_thr = 40;
  int score_multiplier = 20;
  bool small_obj_enable = true;
  bool drop_bg_color_for_bitonal_fg = false;
};

// The thresholds are moved by the two aggressiveness settings.
Status CColrDet_LoadSettings(const SettingsStore& store, Bag bag,
                             color_detect_settings_type& settings);

struct color_dropout_settings_type {
  int cluster_dist = 2;
  int step_inside = 75;     // At 300 dpi.
  int slider_percent = 50;  // Of the stored slider position 0 to 255.
};

Status CColrDrp_LoadSettings(const SettingsStore& store, Bag bag,
                             color_dropout_settings_type& settings);

struct bleach_settings_type {
  int cluster_dist = 2;
  int min_background_perc = 15;
  int max_brightness_diff = 50;
  int max_darkness_diff = 30;
  int max_channel_diff = 25;
  uint8_t snap_white_white_thr = 224;
  uint8_t snap_white_light_gray_thr = 164;
  uint8_t snap_white_channel_diff = 16;
  bool do_shading_removal = false;
  bool snap_always = false;
  bool snap_to_white = false;
  uint8_t snap_gray = 255;
  uint8_t snap_red = 255;
  uint8_t snap_green = 255;
  uint8_t snap_blue = 255;
  int co_occurrence_threshold = 50;
};

// Colour pages take the "CBleach.Color_" values and others the "CBleach.Gray_" ones.
Status CBleach_LoadSettings(const SettingsStore& store, Bag bag, bool color,
                            bleach_settings_type& settings);

}  // namespace eqpx
