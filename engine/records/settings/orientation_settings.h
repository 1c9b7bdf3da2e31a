// The settings of the text-orientation recogniser, which the binariser consults too.

#pragma once

#include <array>

#include "engine/core/settings_store.h"

namespace eqpx {

enum Script { kLatin, kChineseJapanese, kKorean, kCyrillic, kGreek, kArabic, kScriptCount };

// All limits are percentages.
struct script_settings_type {
  bool enabled;
  int confidence_thr;  // Already lowered for the number of activations averaged.
  int max_cross_perc;
  int max_opp_perc;
};

struct orientation_settings_type {
  // The vote.
  int speed_accuracy;
  int num_act_to_avg;
  int min_comp_count;
  int min_acceptance_count;
  int confidence_threshold;  // These three hold while no script is chosen.
  int max_cross_perc;
  int max_opposite_perc;
  std::array<script_settings_type, kScriptCount> scripts;  // Indexed by Script.

  // Which components may vote.
  int max_transitions_complex;
  int max_transitions_simple;
  int prorate_min_width_height;
  int min_width_height;
  int max_blackness_perc;
  int min_blackness_perc;
  int max_comp_page_ratio;
  int min_pixels;
  int thr_angle_dev_45;
  double max_wh_hw_ratio;
  double aspect_ratio_allow;
  double aspect_ratio_kill;

  bool try_other_polarity;
  bool always_try_both_polarities;
  bool invert_image;
  bool force_orientation_decision;
  bool if_not_confident_use_other_side;
};

// Without a store, the defaults. kBadSetting for a divisor of 0.
Status CAOrient_LoadSettings(const SettingsStore* store, Bag bag,
                             orientation_settings_type& settings);

}  // namespace eqpx
