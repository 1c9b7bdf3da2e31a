// The settings of graphic-line finding, print-kind classification and text recognition.
// Without a store each loader gives the defaults.

#pragma once

#include "engine/core/settings_store.h"

namespace eqpx {

struct find_lines_settings_type {
  bool enable;
  bool remove_lines;
  int slider_pos;
  uint8_t direction;  // Either of the two low bits finds the lines of both directions.

  // Pixels at the resolution that the loader was given.
  int min_seg_length;
  int min_seg_length2;  // The same, but 23 at least.
  int min_line_length;
  int max_line_thickness;
  int max_fat_stretch;

  int max_broken_line_thickness;
  int fringe_thickness;
  bool stitch_lines;
  int max_components;
  int thicken_rad;
  int aspect_thr;
  int min_good_percent;
};

Status CFindLines_LoadSettings(const SettingsStore* store, Bag bag, int x_dpi,
                               find_lines_settings_type& settings);

struct mphp_settings_type {
  bool detect_signatures;
  int num_act_to_avg;
  int confidence_threshold;
  int max_transitions_complex;
  int max_transitions_simple;
  int min_width_height;
  int max_blackness_perc;
  int min_blackness_perc;
  int max_bb_blackness_perc;
  int max_comp_page_ratio;
  int high_freq_threshold;
  int ignore_small_comps_threshold;
  int min_pixels;
  int thr_angle_dev_45;
  double max_wh_hw_ratio;
  double aspect_ratio_allow;
  double aspect_ratio_kill;
  int network_flags;
  Rect region_of_interest_perc;  // In percent of the page's width and height.
};

// kBadSetting for a region that is empty or leaves the page, or a divisor of 0.
Status CDetectMpHp_LoadSettings(const SettingsStore* store, Bag bag, mphp_settings_type& settings);

struct rec_text_settings_type {
  int slider_pos;
  bool do_recognition_mp;
  bool do_recognition_hp;
  bool use_multithreshold;  // Read the image as it was before binarisation.
  uint8_t direction;        // Bit 0: horizontal lines.
};

// An absent key gives an empty template, or the generic network. kBadSetting for a malformed
// template, or a name that no network has.
Status load_field_template_setting(const SettingsStore& store, Bag bag, std::string_view key,
                                   String& field_template);
Status load_network_setting(const SettingsStore& store, Bag bag, std::string_view key, int& slot);

// Also stores, in `bag`, the field template and network slot that lines without their own get when
// they are next loaded.
Status CRecText_LoadSettings(SettingsStore* store, Bag bag, rec_text_settings_type& settings);

}  // namespace eqpx
