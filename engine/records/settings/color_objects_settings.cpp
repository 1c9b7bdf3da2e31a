/*
 * Fills the settings of colour-object detection from a single table of keys, members and defaults.
 * The loader hands that table to the shared load_settings together with the caller's store, bag
 * and struct, and passes its status back. Nothing is derived, scaled or compared afterwards, so
 * what the table pass leaves in the struct is what the caller gets. No state is kept between
 * calls.
 */
#include "engine/records/settings/color_objects_settings.h"

#include "engine/core/settings_table.h"

namespace eqpx {
namespace {

using Settings = color_objects_settings_type;

// The rows follow the order of the struct's members, and every data member has one. That matters
// because the struct gives its members no initial values: a member added without a row would stay
// unset after loading. No row carries a range rule such as kPositive, so the table asks for no
// check that the four gray values keep the rising order of their defaults, 60, 96, 164 and 224.
// Names ending in perc do not share a scale: min_background_perc defaults to 15.0 but
// small_picture_fill_perc to 0.32, so a new default has to follow the magnitude of the one it
// replaces.
constexpr Setting<Settings> kKeys[] = {
    {"CDetectColorObjects.MinPictGap.Int", &Settings::min_pict_gap, 3},
    {"CDetectColorObjects.MinPictCountArea.Int", &Settings::min_pict_count_area, 2500},
    {"CDetectColorObjects.BadGapPictPercThr.Int", &Settings::bad_gap_pict_perc_thr, 30},
    {"CDetectColorObjects.ScaleSize.Int", &Settings::scale_size, 15},
    {"CDetectColorObjects.IgnoreTextLines.Bool", &Settings::ignore_text_lines, false},
    {"CDetectColorObjects.RemoveLinesBeforeIgnoreTextLines.Bool",
     &Settings::remove_lines_before_ignore_text_lines, false},
    {"CDetectColorObjects.BlackValue.Int", &Settings::black_value, 60},
    {"CDetectColorObjects.DarkGrayValue.Int", &Settings::dark_gray_value, 96},
    {"CDetectColorObjects.LightGrayValue.Int", &Settings::light_gray_value, 164},
    {"CDetectColorObjects.WhiteValue.Int", &Settings::white_value, 224},
    {"CDetectColorObjects.LocalBkgThreshold.Int", &Settings::local_bkg_threshold, 50},
    {"CDetectColorObjects.ColorNeighborSteps.Int", &Settings::color_neighbor_steps, 10},
    {"CDetectColorObjects.MinBackgroundPerc.Double", &Settings::min_background_perc, 15.0},
    {"CDetectColorObjects.MinPictureBackgroundPerc.Double", &Settings::min_picture_background_perc,
     70.0},
    {"CDetectColorObjects.MaxBkgColors.Int", &Settings::max_bkg_colors, 10},
    {"CDetectColorObjects.MaxPossBkgColors.Int", &Settings::max_poss_bkg_colors, 100},
    {"CDetectColorObjects.PossBkgPerc.Int", &Settings::poss_bkg_perc, 70},
    {"CDetectColorObjects.MaxMonochromeDist.Double", &Settings::max_monochrome_dist, 16.25},
    {"CDetectColorObjects.MaxRegionMonochromeDist.Double", &Settings::max_region_monochrome_dist,
     15.0},
    {"CDetectColorObjects.MaxGrayDiff.Int", &Settings::max_gray_diff, 16},
    {"CDetectColorObjects.MaxLightGrayDiff.Int", &Settings::max_light_gray_diff, 16},
    {"CDetectColorObjects.MaxDarkGrayDiff.Int", &Settings::max_dark_gray_diff, 12},
    {"CDetectColorObjects.ThrWhiteSplitGain.Int", &Settings::thr_white_split_gain, 16},
    {"CDetectColorObjects.ThrWhiteCombineGain.Int", &Settings::thr_white_combine_gain, 320},
    {"CDetectColorObjects.PictureBlockDist.Int", &Settings::picture_block_dist, 1},
    {"CDetectColorObjects.MinPictureBlockSize.Int", &Settings::min_picture_block_size, 4},
    {"CDetectColorObjects.PictureNonBkgPerc.Int", &Settings::picture_non_bkg_perc, 60},
    {"CDetectColorObjects.NumBlocksThrLocalBkgCleaning.Int",
     &Settings::num_blocks_thr_local_bkg_cleaning, 1000},
    {"CDetectColorObjects.PrunePictImagePerc.Int", &Settings::prune_pict_image_perc, 50},
    {"CDetectColorObjects.MinBlockCountPass0.Int", &Settings::min_block_count_pass0, 50},
    {"CDetectColorObjects.MinBlockCountPass1.Int", &Settings::min_block_count_pass1, 8},
    {"CDetectColorObjects.MinBrightRegionSize.Int", &Settings::min_bright_region_size, 5},
    {"CDetectColorObjects.MinRegionSize.Int", &Settings::min_region_size, 10},
    {"CDetectColorObjects.MinSmallRegionBlockCount.Int", &Settings::min_small_region_block_count,
     10},
    {"CDetectColorObjects.MaxCloseColorDist.Int", &Settings::max_close_color_dist, 36},
    {"CDetectColorObjects.PictureOverlapReq1.Double", &Settings::picture_overlap_req1, 0.95},
    {"CDetectColorObjects.PictureOverlapReq2.Double", &Settings::picture_overlap_req2, 0.3},
    {"CDetectColorObjects.MinSparseRegionBlockCount.Int", &Settings::min_sparse_region_block_count,
     6},
    {"CDetectColorObjects.MinSparseDarkRegionBlockCount.Int",
     &Settings::min_sparse_dark_region_block_count, 16},
    {"CDetectColorObjects.MinMergeRegionOverlap.Double", &Settings::min_merge_region_overlap, 0.5},
    {"CDetectColorObjects.MinRegionPictureOverlapPerc.Int",
     &Settings::min_region_picture_overlap_perc, 50},
    {"CDetectColorObjects.ColorPictureBaseColors.Int", &Settings::color_picture_base_colors, 3},
    {"CDetectColorObjects.GrayPictureBaseColors.Int", &Settings::gray_picture_base_colors, 4},
    {"CDetectColorObjects.MinEdgeRegionBlockCount.Int", &Settings::min_edge_region_block_count, 20},
    {"CDetectColorObjects.ColorRegionDist.Int", &Settings::color_region_dist, 2},
    {"CDetectColorObjects.MinColorRegionSize.Int", &Settings::min_color_region_size, 1},
    {"CDetectColorObjects.MinColorRegionBlocks.Int", &Settings::min_color_region_blocks, 3},
    {"CDetectColorObjects.SmallToLargePictureFillRange.Int",
     &Settings::small_to_large_picture_fill_range, 60},
    {"CDetectColorObjects.SmallPictureFillPerc.Double", &Settings::small_picture_fill_perc, 0.32},
    {"CDetectColorObjects.LargePictureFillPerc.Double", &Settings::large_picture_fill_perc, 0.22},
    {"CDetectColorObjects.GoodMergeDistance.Int", &Settings::good_merge_distance, 3},
    {"CDetectColorObjects.GoodMergeRatio.Double", &Settings::good_merge_ratio, 0.2},
    {"CDetectColorObjects.MinRun.Int", &Settings::min_run, 25},
    {"CDetectColorObjects.MinTotalRunRegion.Int", &Settings::min_total_run_region, 30},
    {"CDetectColorObjects.FirstColorPerc.Int", &Settings::first_color_perc, 25},
    {"CDetectColorObjects.SecondColorPerc.Int", &Settings::second_color_perc, 20},
};

}  // namespace

// Takes the store by pointer, where the blank-page, colour and deskew loaders take a reference and
// pass its address on. The pointer goes to load_settings unchecked, so whatever that function
// requires of its store is required of the caller here too.
Status CDetectColorObjects_LoadSettings(const SettingsStore* store, Bag bag, Settings& settings) {
  // A rule that ties two members together would need a step after this call, as a row describes
  // one member by itself. The status must still reach the caller, who has no other sign that
  // loading failed.
  return load_settings(store, bag, kKeys, settings);
}

}  // namespace eqpx
