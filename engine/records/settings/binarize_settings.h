// The settings of binarisation. Two sliders, each from 1 to 5, choose whole blocks of them.

#pragma once

#include <array>
#include <optional>

#include "engine/core/settings_store.h"

namespace eqpx {

// A threshold that the binariser is to choose itself.
inline constexpr int kAutomaticThreshold = -1;

struct binarize_channel_settings {
  bool analyze;        // Takes part in colour analysis; never set for gray.
  int edge_threshold;  // Or kAutomaticThreshold, like the next.
  int enhanced_edge_threshold;
  int min_allowed_contrast;
  int max_allowed_contrast;
};

struct dot_matrix_settings {
  bool enable;
  int image_faint_thr;
  int step;
  int line_height;
  int line_height_delta;
  int line_jump;
  int line_increase;
  int blank_lines;
  int blank_lines_count;
  int blank_gap;
  int min_fill_perc;
  int max_fill_perc;
  int vert_fill_thr;
};

struct binarize_settings_type {
  bool desharpen;
  int enhancement_level;  // 0 plain, 1 enhanced.
  int thicken_original_edges;
  int thicken_enhanced_edges;
  bool avoid_scanner_bkg;
  bool ignore_pictures;
  bool analyze_color;
  bool dither_detection;

  // Thresholds.
  bool intelligent_brightness;
  bool intelligent_contrast;
  bool use_edge_auto_brightness_always;
  int brightness_threshold;  // Or kAutomaticThreshold.
  binarize_channel_settings gray;
  binarize_channel_settings red;
  binarize_channel_settings green;
  binarize_channel_settings blue;
  int alpha_strength;
  int edge_aggressiveness;
  int step_in;
  int step;
  bool darken_oversaturated;
  int oversaturation_coe;
  int bkg_suppression_coe;  // Percent.
  int min_auto_brightness;
  int max_auto_brightness;
  int enhanced_run_contrast_delta;
  int penalty_flat;
  int penalty_bright;
  int penalty_dark;
  std::array<double, 10> auto_contrast_coe;
  int wei_blue_to_gray;
  int wei_green_to_gray;
  int wei_red_to_gray;

  // Filters.
  bool smooth_image;
  bool protect_small_text;
  bool sand_1x1;
  bool fill_1x1;
  bool kill_small_diagonals;
  int min_comp_size;
  int min_slant_length;
  double min_aspect_ratio;

  // Refining the contrast from specks and text.
  bool do_adv_clarity;
  bool text_by_auto_orientation;
  int num_text_comp;
  int allowed_text_loss_perc;
  int max_speck_count;
  int min_speck_count;
  int speck_line_min;
  int speck_spread;
  int block_step;
  int speck_score_coeff;
  int small_speck_thr;
  int large_speck_thr;
  dot_matrix_settings dot_matrix;
  double aspect_ratio_allow;
  double aspect_ratio_kill;
  int angle_dev_45;
  int min_comp_dim_100;  // At 100 dpi, and so on.
  int min_comp_dim_200;
  int min_comp_dim_300;
  int min_comp_dim_400;
};

// Values that a caller fixes whatever the store says. A slider outside 1 to 5 fixes nothing.
struct BinarizeOverrides {
  int cleanup_slider = 0;
  int contrast_slider = 0;
  std::optional<bool> ignore_pictures{};
  std::optional<bool> analyze_color{};
  std::optional<bool> dither_detection{};
};

// Without a store, the defaults. kBadSetting for a step, speck count or sum of weights below 1.
Status CBinarize_LoadSettings(const SettingsStore* store, Bag bag, binarize_settings_type& settings,
                              const BinarizeOverrides& overrides = {});

}  // namespace eqpx
