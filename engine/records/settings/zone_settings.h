// The description of a document for zone extraction: zones, their lines and the lines' labelled
// fields, and the rules for payment cards. Geometry is in 1/500 inch for templates, and in
// 1/10000 of the image's size for ID cards.

#pragma once

#include <array>

#include "engine/core/settings_store.h"

namespace eqpx {

// Colour codes run from 0 to 6.
inline constexpr int kNeutralZoneColor = 0;
inline constexpr int kBlueZoneColor = 1;
inline constexpr int kGreenZoneColor = 2;
inline constexpr int kRedZoneColor = 3;
inline constexpr int kZoneColorCount = 7;
inline constexpr int kZoneColorPerLine = 7;

// None is negative, and not all are 0.
struct zone_gray_weights {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// What the recogniser may expect of a line under one way of binarising it.
struct zone_line_hints {
  int stroke_thickness;
  int aspect_0o_threshold;
  int blank_threshold;
  int crop_blank_threshold;
};

struct zone_line_settings_type {
  int offset_x;
  int offset_y;
  int height;
  int mid_y;
  int median_x1;
  int median_x2;
  int median_y1;
  int median_y;
  int median_y2;
  int width;
  int max_width;
  int constant_width;
  int margin_top;
  int margin_bot;
  int gap;
  bool ignore;
  bool skip_ocr;
  int min_latin_perc;
  zone_line_hints hints;
  zone_line_hints alt_hints;
  int color;
  zone_gray_weights weights;  // Only in a zone of kZoneColorPerLine.

  // Only in a zone of one line with one label.
  bool wanders_x;
  bool wanders_y;
  bool aligned_left;
  bool aligned_center;
  bool aligned_right;

  // A fixed width above 0 divides the line into groups. The three arrays have one entry a group.
  int fixed_width;
  Vector<int> group_widths;
  Vector<int> group_gaps;  // The gap after each group; 0 after the last.
  String group_mask;       // '*' for a group that is a field, else '.'.

  // An ignored line may have no label. What follows them holds for all labels of the line.
  Vector<String> labels;
  String label_flags;  // One a group: '*' where it belongs to the labels' field, else '.'.
  String field_type;   // Of the first label, on a line without a fixed width.
  String field_template;
  String field_format;
  int net_index;
  bool perform_recognition;

  int num_groups() const { return count_of(group_widths); }
};

struct zone_color_gate {
  int min;
  int median;
  int max;
};

struct zone_settings_type {
  bool shrink_zone;
  bool invert;
  bool intermittent;  // The field may be blank.
  bool fixed_pitch;
  bool keep_end_comma;
  bool mixed_digit_alpha;
  Rect box;
  int proj_x1;  // Columns to project, from the left of the box.
  int proj_x2;
  int max_shift_x;
  int max_shift_y;
  int color;
  std::array<bool, kZoneColorCount> color_flags;  // The colours of the zone and of its lines.
  zone_gray_weights weights;
  Vector<zone_line_settings_type> lines;  // At least one.

  // All zero for templates.
  Rect max_box;
  zone_color_gate red;
  zone_color_gate green;
  zone_color_gate blue;
  zone_color_gate delta_rg;
  zone_color_gate delta_rb;
  zone_color_gate delta_gb;
  int penalty_coe;
  int binarization_method;
  int alt_binarization_method;
};

// A field that the caller has located already.
struct found_field_type {
  String label;
  Rect box;
};

struct payment_card_settings_type {
  bool try_alt_orientation;
  int valid_exp_year_start;
  int valid_exp_year_stop;
  String start_4444_card_nums;  // Issuer prefixes, separated by commas.
  String start_465_card_nums;
  bool allow_amex_465;
  bool allow_visa_4444;
  bool allow_mc_4444;
  bool allow_discover_4444;
  bool allow_visa_4333;
  bool allow_mc_4333;
  bool allow_exp_pattern_14;
  bool allow_exp_pattern_11;
  bool allow_exp_pattern_8;
  bool allow_exp_pattern_5;
  bool try_two_weakest;  // Ways to retry a number whose check digit fails.
  bool try_three_weakest;
  bool try_third_choice;
  bool try_second_weakest;
};

enum class ZoneProcess { kTemplate, kIdCard, kPaymentCard };

struct zone_extract_settings_type {
  ZoneProcess process;
  bool use_exact_bb;
  int max_num_samples;
  String process_id;
  String countries;
  String languages;
  bool perform_recognition;
  bool report_empty_fields;
  int bitdepth;         // Of the output image: 1, 8 or 24.
  double aspect_ratio;  // Width over height; negative when unknown.
  payment_card_settings_type card;
  Vector<zone_settings_type> zones;
  Vector<found_field_type> found_fields;  // No more than there are zones.
};

// kBadSetting for a value out of range or a description that contradicts itself.
Status CZoneExtract_LoadSettings(const SettingsStore& store, Bag bag,
                                 zone_extract_settings_type& settings);

}  // namespace eqpx
