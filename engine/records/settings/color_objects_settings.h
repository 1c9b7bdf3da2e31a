// The settings of colour-object detection. The engine accepts them, but detects no colour objects.

#pragma once

#include "engine/core/settings_store.h"

namespace eqpx {

// Holds the numbers and switches of colour-object detection and derives two half-areas from them.
// Unlike the blank-page settings, the data members have no initial values, so an object declared
// without an initializer must go through CDetectColorObjects_LoadSettings before anything reads
// it, the two area methods included. Those methods compute from the current members at each call,
// so a later change of a size shows at once.
struct color_objects_settings_type {
  int min_pict_gap;
  int min_pict_count_area;
  int bad_gap_pict_perc_thr;
  int scale_size;
  bool ignore_text_lines;
  bool remove_lines_before_ignore_text_lines;
  int black_value;
  int dark_gray_value;
  int light_gray_value;
  int white_value;
  int local_bkg_threshold;
  int color_neighbor_steps;
  double min_background_perc;
  double min_picture_background_perc;
  int max_bkg_colors;
  int max_poss_bkg_colors;
  int poss_bkg_perc;
  double max_monochrome_dist;
  double max_region_monochrome_dist;
  int max_gray_diff;
  int max_light_gray_diff;
  int max_dark_gray_diff;
  int thr_white_split_gain;
  int thr_white_combine_gain;
  int picture_block_dist;
  int min_picture_block_size;
  int picture_non_bkg_perc;
  int num_blocks_thr_local_bkg_cleaning;
  int prune_pict_image_perc;
  int min_block_count_pass0;
  int min_block_count_pass1;
  int min_bright_region_size;
  int min_region_size;
  int min_small_region_block_count;
  int max_close_color_dist;
  double picture_overlap_req1;
  double picture_overlap_req2;
  int min_sparse_region_block_count;
  int min_sparse_dark_region_block_count;
  double min_merge_region_overlap;
  int min_region_picture_overlap_perc;
  int color_picture_base_colors;
  int gray_picture_base_colors;
  int min_edge_region_block_count;
  int color_region_dist;
  int min_color_region_size;
  int min_color_region_blocks;
  int small_to_large_picture_fill_range;
  double small_picture_fill_perc;
  double large_picture_fill_perc;
  int good_merge_distance;
  double good_merge_ratio;
  int min_run;
  int min_total_run_region;
  int first_color_perc;
  int second_color_perc;

  // Integer division drops the half of an odd area: the default size 15 gives 225 / 2 = 112. The
  // 64-bit result leaves room for large sizes.
  int64_t half_scale_area() const { return square<int64_t>(scale_size) / 2; }
  // The default size 4 gives 16 / 2 = 8.
  int64_t half_picture_block_area() const { return square<int64_t>(min_picture_block_size) / 2; }
};

Status CDetectColorObjects_LoadSettings(const SettingsStore* store, Bag bag,
                                        color_objects_settings_type& settings);

}  // namespace eqpx
