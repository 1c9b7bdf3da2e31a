// The settings of text finding. Lengths are pixels unless the name says otherwise.

#pragma once

#include "engine/core/settings_store.h"

namespace eqpx {

inline constexpr int kMaxBlankOutZones = 5;

// A box to be fenced off from the text around it. All values are in 1/500 inch.
struct blank_out_zone_type {
  PerSide<int> box;
  PerSide<int> range;   // How far from each edge to search.
  PerSide<int> margin;  // The width of the empty corridor sought there.
};

struct find_text_settings_type {
  // What to look for.
  int slider_pos;
  bool find_mp_lines;
  bool find_dark_text;
  bool find_inverted_text;
  uint8_t direction;  // Bit 0: horizontal lines; bit 1: vertical lines.
  bool upside_down;
  bool break_on_gaps;
  Vector<blank_out_zone_type> blank_out_zones;  // At most kMaxBlankOutZones.

  // Building components and lines.
  int word_gap_perc_thr;
  int line_gap_perc_thr;
  int main_to_small_ratio;
  int text_color_hue_allowed_dist;
  int min_comp_dim;
  int small_comp_thr;
  int fringe_brightness_allowed_diff;
  int min_good_core_count;
  double min_split_color_diff;
  int min_comp_height;
  int min_horz_pixels_per_comp;
  int min_comps_for_line;
  int dist_above_line;
  int dist_below_line;
  int dist_factor;
  int overlap_extra;
  double kill_small_to_large_ratio;
  double min_height_mult;
  double min_width_mult;
  double min_overlap_mult;
  double join_overlap_ratio;
  int horz_allowed_mult;
  int small_line_height;
  int max_horz_cc_dist;
  int max_vert_cc_dist;
  double unknown_cc_angle;
  int max_black_line_break;
  int min_main_white_line_break;
  int min_sec_white_line_break;
  int line_break_mult;
  int min_expand_black_prec;
  int min_fill_hole_char_height;
  int min_fill_hole_char_thickness;
  int max_hole_color_diff;
  int max_hole_gray_diff;

  // Detection guided by recognition.
  bool use_field_stats;           // Consult the zones of the document.
  bool use_ocr_guided_detection;  // Search the image as it was before binarisation.
  bool detect_backward_sheared_chars;
  int num_thr;
  int thr_step;
  int min_height;
  int max_height;
  String char_set;

  // Shape, stroke and recognition checks of that detection.
  int aspect_ratio_perc;
  int est_stroke_thickness_div;
  int stroke_thickness_perc;
  int wei_red_to_gray;
  int wei_green_to_gray;
  int wei_blue_to_gray;
  int thin_thr_dpi;
  double recognition_conf_thr;
  double character_detection_thr;
  double combined_recog_detection_thr;
  int zone_margin_perc;
  int min_zone_char_height_perc;
  int max_zone_char_height_perc;
  double shear_degrees;
  double min_diff_conf;
  int alt_y_margin_perc;
  int alt_x_margin_perc;
  int alt_stroke_thickness_allowed;
  int min_num_pixels_diacritics;
  int diacritic_y_margin_perc;
  int diacritic_x_margin_perc;
  int upper_min_stroke_thr_for_thinning;
  int lower_min_stroke_thr_for_thinning;
  int max_transitions_complex;
  int max_transitions_simple;
  int min_width_height;
  int min_blackness_perc;
  int max_blackness_perc;
  int max_comp_page_ratio;
  int min_pixels;
  int thr_angle_dev_45;
  double max_wh_hw_ratio;
  double aspect_ratio_allow;
  double aspect_ratio_kill;
  double very_high_act_thr;
  bool check_for_diacritics;
  bool find_alt_char_pieces;
};

// Without a store, the defaults. kBadSetting for a bad blank-out zone or a divisor of 0.
Status CFindText_LoadSettings(const SettingsStore* store, Bag bag,
                              find_text_settings_type& settings);

}  // namespace eqpx
