// The settings of the two band readers: a cheque's code line, and a machine-readable zone.
// Angles are degrees; heights and margins are inches.

#pragma once

#include <array>

#include "engine/core/settings_store.h"

namespace eqpx {

struct check_settings_typeQPX {
  int check_luv_thr_front;
  int check_luv_thr_back;
  int check_min_num_micr;  // Candidates that make a code line.
  int check_max_num_micr;  // Candidates of one threshold pass.
  int check_micr_transit_validation_type;
  double check_micr_height_to_bot_offset_ratio;  // In band heights.
  double check_max_projective_check_height;
  int check_falloff_percent;
  int check_large_bump_thr;
  int check_alt_angle_peak_thr;
  double check_alt_angle_diff;
  int check_peak_sensitivity_thr;
  double check_front_max_angle_diff_top;
  double check_front_max_angle_diff_bot;
  double check_front_max_angle_diff_lr;
  double check_back_max_angle_diff;
  std::array<uint8_t, 7> check_micr_thr;  // Gray thresholds, in the order to try them.
  double check_max_margin_top;
  double check_max_margin_bottom;
  double check_max_margin_left;
  double check_max_margin_right;
  double check_max_aspect_diff;
  double check_max_rect_90_error;  // Above it the cheque is rectified.
};

struct mrz_settings_type {
  bool mrz_bkg_suppression;
  int mrz_luv_thr;
  int mrz_min_num_char;  // On the best line.
  int mrz_max_num_char;  // On any line.
  double mrz_height_to_bot_offset_ratio;
  double mrz_max_projective_mrz_doc_height;
  int mrz_falloff_percent;
  int mrz_large_bump_thr;
  int mrz_alt_angle_peak_thr;
  double mrz_alt_angle_diff;
  int mrz_peak_sensitivity_thr;
  double mrz_max_angle_diff_top;
  double mrz_max_angle_diff_bot;
  double mrz_max_angle_diff_lr;
  std::array<uint8_t, 5> mrz_thr;  // Gray thresholds, in the order to try them.
  double mrz_max_margin_top;
  double mrz_max_margin_bottom;
  double mrz_max_margin_left;
  double mrz_max_margin_right;
  double mrz_document_max_aspect_diff;
  double mrz_rectangularization_angle_thr;
};

// The defaults, for reading outside a processing call.
check_settings_typeQPX init_check_settings();
mrz_settings_type init_mrz_settings();

// The defaults, with what the store has to say.
Status load_check_settings(const SettingsStore& store, Bag bag, check_settings_typeQPX& settings);
Status load_mrz_settings(const SettingsStore& store, Bag bag, mrz_settings_type& settings);

}  // namespace eqpx
