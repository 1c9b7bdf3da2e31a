// The settings of page detection. A member is named after its key; angles are degrees.

#pragma once

#include "engine/core/settings_store.h"
#include "engine/records/settings/band_settings.h"
#include "engine/records/settings/precrop_roi.h"

namespace eqpx {

inline constexpr double kMissingCoordinate = -2147483648.0;
inline constexpr int kPhoneCameraDevice = 2;

// What the search looks at, as `use_image` numbers it.
enum SearchedImage { kPageImageItself = 0, kDifferenceImage = 1, kBinarizedImage = 2 };

// The colours that count as background. `white` above 128 means a white background, below 128 a
// black one, and 128 that it is not decided.
struct bkg_thresholds_type {
  uint8_t white = 0;
  Rgb dark;
  Rgb bright;
};

// Orders each range and keeps it on its side of `white`; an undecided `white` follows green.
void normalize_bkg_thresholds(bkg_thresholds_type& thresholds);

// The share of a processing call's progress that page detection reports itself.
struct detection_progress_type {
  HostCallbacks host;
  int count = 0;  // Steps that the call took before page detection.
  int max_count = 0;
  int* step_counter = nullptr;  // Steps taken since; the caller's, shared by both sides.

  // Counts a step and tells the host. kUserAbort when the host wants to stop.
  Status advance() const;
};

struct page_detect_settings_type {
  detection_progress_type progress;

  // Resolution limits.
  int min_valid_dpi;
  int max_valid_dpi;
  int default_dpi;
  bool stop_on_invalid_dpi;

  // Cheques.
  bool process_check_front;
  bool process_check_back;
  bool find_micr_line;
  bool do_recognition_micr;
  check_settings_typeQPX check;  // All zero unless one of the four switches is on.

  // Machine-readable zones.
  bool process_mrz_doc;
  bool reject_bad_mrz_doc;
  bool find_mrz_lines;
  bool do_recognition_mrz;
  mrz_settings_type mrz;  // All zero unless a zone is to be found or read.

  // What is asked for.
  bool do_preview;
  bool auto_deskew;
  bool auto_crop;
  bool keep_filler_if_no_crop;
  bool do_rectangularization_detection;
  bool do_rectangularization;
  bool try_parabolic_fit;
  double rectangularization_angle_thr;
  double side_angle_diff_thr;
  bool rectangularize_projective;
  bool rectangularize_curvature;
  bool estimate_pitch_roll_focal_dist;
  int sensor_defaults_index;  // A row of the table of known cameras.
  bool estimate_dpi;

  // Document size.
  double document_smaller_dim;  // Inches, like the dimensions below; 0 when unknown.
  double document_larger_dim;
  double document_max_aspect_diff;
  int document_size;  // 0 to 3.
  double small_document_larger_dim;
  double medium_document_larger_dim;
  double large_document_larger_dim;

  // Scaling and gray conversion.
  bool do_scale_to_dpi;
  int scaled_cg_image_dpi;
  int scaled_bw_image_dpi;
  int working_scaled_dpi;  // The one of the two that detection aims at; 0 for neither.
  bool use_org_dpi_for_barcodes;
  bool scale_image_down;
  int scale_down_factor;  // Percent.
  bool determine_scaling_factor;
  int minimum_dpi;
  bool convert_to_gray;
  int wei_blue_to_gray;
  int wei_green_to_gray;
  int wei_red_to_gray;

  // Fill colour and illumination.
  bool fill_color_scanner_bkg;
  Rgb fill_color;
  bool do_blur_check;
  bool do_illumination_check;
  bool correct_illumination;
  int percent_correct_illumination;
  bool stretch_brightness;
  bool remove_mid_top_bottom_edges;
  int corner_mask_rad;

  // Outside geometry and text snippet.
  bool use_external_page_corners;
  tetragon_type external_page_corners;  // kMissingCoordinate where not given.
  bool use_external_tetragon_sides;
  tetragon_sides_type external_sides;
  bool recognize_text_snippet;
  int text_snippet_margin_min;
  int text_snippet_margin_max;
  Rect text_snippet;

  // Background model.
  bool preserve_page_corners_black;
  bool preserve_page_corners_white;
  bool page_already_deskewed_and_cropped;
  PerSide<int> offsets;  // Pixels to ignore at each border.
  int stats_bkg_corner_samples;
  int use_image;  // A SearchedImage.
  int page_detect_contrast_thr;
  bkg_thresholds_type bkg_thresholds;
  bkg_thresholds_type diff_bkg_thresholds;  // For the difference image.
  uint8_t max_bkg_gray_diff;

  // Background statistics and streaks.
  int min_corner_perc;
  int max_corner_sigma1;
  int max_corner_sigma2;
  int max_median_diff;
  int max_sigma_diff;
  int min_bkg_votes;
  int min_bkg_vote_diff;
  int step_white_bkg;
  int step_black_bkg;
  int large_page_perimeter;
  int medium_page_perimeter;
  int bw_black_skip;
  int bw_white_skip;
  int double_bkg_check;
  int dist_bkg_check;
  int step_bkg_check;
  int choose_bkg_check;
  int double_bkg_check_variability_thr;
  int gray_stats_error_sum_thr_white_bkg;
  int color_stats_error_sum_thr_white_bkg;
  int gray_stats_error_sum_thr_black_bkg;
  int color_stats_error_sum_thr_black_bkg;
  bool prorate_error_sum_thr_bkg_brightness;
  int prorate_error_sum_thr_bkg_brightness_min;
  int prorate_error_sum_thr_bkg_brightness_max;
  bool prorate_error_sum_thr_bkg_variability;
  int prorate_error_sum_thr_bkg_variability_min;
  int prorate_error_sum_thr_bkg_variability_max;
  bool look_for_streaks;
  int num_lines_check_streaks;
  int thr_streak_gray_edge;
  int thr_streak_color_edge;
  int thr_streak_conf_percent;
  int perc_packed_height_for_streak;
  int max_streak_width;
  uint8_t bright_window;

  // Edges, side fitting and angles.
  int max_edge_jump_mult;
  int min_page_rect_support;
  int page_rect_conf;
  int min_num_lms_edges;
  double lms_outside_margin;
  int min_num_edge_neighbors_black_bkg;
  int min_num_edge_neighbors_white_bkg;
  double passthrough_angle_thr;
  double shear_angle;
  bool reconcile_angles;
  double max_side_angle_diff;
  int conf_low;
  int min_perc_angle_conf_diff;
  double lms_tube_width;
  bool reconcile_crop;
  int max_side_height_diff;
  int max_side_width_diff;
  int thr_crop_crop;
  int thr_lms_crop;
  int dx;
  int dy;
  int trust_front_side;
  int trust_back_side;
  bool auto_deskew_edges;
  int min_ok_skew_confidence;
  bool abort_if_page_reject;
  bool auto_deskew_content;
  double max_alt_to_page_angle_diff;
  int thr_alt_edge;
  int min_ok_alt_angle_confidence;
  double rotation_angle;  // Added to the skew that is found.

  // Crop, shadows and tabs.
  int fit_to_page;
  double fit_to_page_x_margin;
  double fit_to_page_y_margin;
  double penalty_off_width;
  double penalty_below_bot;
  double penalty_above_top;
  double penalty_below_bot_2;
  PerSide<int> min_ok_crop_confidence;
  int min_ok_crop_sides;
  int overscan;
  double overscan_angle_thr;
  int correct_left;
  int correct_width;
  int correct_top;
  int correct_height;
  int filler_variability;
  bool remove_shadows;
  PerSide<int> remove_shadows_at;  // 0 off; a scan also stops where it gets 1 brighter, 2 darker.
  int shadow_dark_jump_thr;
  int shadow_diff;
  int shadow_step;
  int shadow_dist;
  int shadow_min_edge_perc;
  int shadow_min_side_count;
  bool remove_small_tabs;
  bool dump_edge_images;

  // Camera and image quality.
  int device_type;
  int phone_camera_margin;  // Pixels.
  bool local_bkg_search;
  int blur_illum_step_in_dist;
  int blur_count_perc_threshold;
  int oversaturation_count_perc_threshold;
  int undersaturation_count_perc_threshold;
  int blur_illum_blank_cutoff;
  int blur_illum_edge_threshold;
  int blur_illum_margin;
  int blur_illum_step_x;
  int blur_illum_step_y;
  int blur_illum_jitter_perc;
  double blur_threshold;
  double oversaturated_perc_threshold;
  int undersaturated_threshold;
  String device_manufacturer;
  String device_model;
  double focal_length;  // Millimetres, like the sensor; 0 when unknown.
  double sensor_width;
  double sensor_height;
  double camera_pitch;
  double camera_roll;
  bool use_precrop_roi;
  precrop_roi_type precrop_roi;

  const bkg_thresholds_type& thresholds_in_use() const {
    return use_image == kDifferenceImage ? diff_bkg_thresholds : bkg_thresholds;
  }
  DpiLimits dpi_limits() const {
    return {min_valid_dpi, max_valid_dpi, default_dpi, stop_on_invalid_dpi};
  }
};

// Loads the settings for one side's image. Many keys may be narrowed to a side, an image kind or
// both: "CSkewDetect.back.gray.offsets.left". Uses up the polar rotation, and switches the plain
// code-line reading off for a cheque front. kBadSetting for settings that contradict each other.
Status CSkwDet_LoadSettings(SettingsStore& store, PageSide side, const ImageFormat& image,
                            int* step_counter, page_detect_settings_type& settings);

// The fixed settings of the fast preview, for an image of `bits` per pixel.
page_detect_settings_type init_preview_page_detect_settings(int device_type, int bits);

enum class ScannerState {
  kNothingDone,
  kDeskewed,       // But not cropped.
  kSkipDetection,  // Deskewed and cropped, or a very long document.
};

// How much of the work a scanner's hardware has done already.
ScannerState CSkwDet_ScannerState(const SettingsStore& store, Bag bag);

}  // namespace eqpx
