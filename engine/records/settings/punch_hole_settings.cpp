/*
 * Decides whether punch-hole detection runs and loads the settings for detection and for hole
 * fill. Two tables tie each key to a member and a default, and the loaders hand them to the shared
 * table loader. The decision reads its own switches and asks blank-page detection for its state,
 * so it does not depend on the loaded settings. Failures come back as a status.
 */
#include "engine/records/settings/punch_hole_settings.h"

#include <algorithm>

#include "engine/records/settings/blank_page_settings.h"
#include "engine/records/settings/enable_rules.h"
#include "engine/records/settings/stored_value.h"

namespace eqpx {
namespace {

using Holes = punch_hole_settings_type;
using HoleFill = fill_holes_settings_type;

// The defaults repeat the member initialisers in the header, so a change to one has to be made in
// both. A row's value must also suit the type of its member.
constexpr Setting<Holes> kHoleKeys[] = {
    {"CHoleDet.Find_Holes_Ind_Round.Bool", &Holes::find_round, true},
    {"CHoleDet.Find_Holes_Ind_Rect.Bool", &Holes::find_rect, true},
    {"CHoleDet.Find_Columns_Of_Holes.Bool", &Holes::find_columns, true},
    {"CHoleDet.Step_In.Int", &Holes::step_in_round, 15},
    {"CHoleDet.Step_In_Ind_Rect.Int", &Holes::step_in_rect, 15},
    {"CHoleDet.Step_In_Column.Int", &Holes::step_in_column, 15},
    {"CHoleDet.Scanner_Bkg_Thr1.Byte", &Holes::scanner_bkg_thr1, 20},
    {"CHoleDet.Scanner_Bkg_Thr2.Byte", &Holes::scanner_bkg_thr2, 40},
    {"CHoleDet.Good_Hole_Percent.Int", &Holes::good_hole_percent, 50},
    {"CHoleDet.Min_To_Max_Perc.Int", &Holes::min_to_max_perc, 70},
    {"CHoleDet.Mask_Fill_Percent.Int", &Holes::mask_fill_percent, 80},
    {"CHoleDet.Margin.Int", &Holes::margin, 16},
    {"CHoleDet.Margin_Coe.Int", &Holes::margin_coe, 20},
    {"CHoleDet.Min_Hole_Conf.Int", &Holes::min_hole_conf, 82},
    {"CHoleDet.Min_Single_Hole_Conf.Int", &Holes::min_single_hole_conf, 94},
    {"CHoleDet.Min_Hole_Diameter.Int", &Holes::min_hole_diameter, 36},
    {"CHoleDet.Small_Hole_Diameter_Thr.Int", &Holes::small_hole_diameter_thr, 57},
    {"CHoleDet.Max_Hole_Diameter.Int", &Holes::max_hole_diameter, 120},
    {"CHoleDet.Max_Margin_Count.Int", &Holes::max_margin_count, 2},
    {"CHoleDet.Min_Small_Holes.Int", &Holes::min_small_holes, 5},
    {"CHoleDet.Min_Small_Rect_Holes.Int", &Holes::min_small_rect_holes, 4},
    {"CHoleDet.Mask_Width_Hole_Detect.Int", &Holes::mask_width_round, 310},
    {"CHoleDet.Mask_Width_Hole_Detect_Ind_Rect.Int", &Holes::mask_width_rect, 150},
    {"CHoleDet.Mask_Width_Hole_Detect_Column.Int", &Holes::mask_width_column, 150},
    {"CHoleDet.Hole_Mask_Aspect_Ratio.Int", &Holes::hole_mask_aspect_ratio, 40},
    {"CHoleDet.Hole_Mask_Aspect_Ratio_Rect.Int", &Holes::hole_mask_aspect_ratio_rect, 20},
    {"CHoleDet.Core_Threshold_Round.Int", &Holes::core_threshold_round, 90},
    {"CHoleDet.Core_Threshold_Rect.Int", &Holes::core_threshold_rect, 95},
    {"CHoleDet.Comp_Hole_Perc.Int", &Holes::comp_hole_perc, 80},
    {"CHoleDet.Comp_Hole_Perc_Rect.Int", &Holes::comp_hole_perc_rect, 87},
    {"CHoleDet.Skip.Int", &Holes::skip, 2},
};

// The two rows marked kPositive are the ones for which a value below 1 fails the load; the other
// rows carry no such rule.
constexpr Setting<HoleFill> kFillKeys[] = {
    {"CHoleFil.Delta_Diameter.Int", &HoleFill::delta_diameter, 9},
    {"CHoleFil.Rect_Margin.Int", &HoleFill::rect_margin, 9},
    {"CHoleFil.Step_In_Dist.Int", &HoleFill::step_in_dist, 15},
    {"CHoleFil.Fill_Type.Int", &HoleFill::fill_type, 2},
    {"CHoleFil.Local_Bkg_Count_Perc.Int", &HoleFill::local_bkg_count_perc, 30},
    {"CHoleFil.Max_Num_Local_Bkg.Int", &HoleFill::max_num_local_bkg, 5, kPositive},
    {"CHoleFil.Bkg_Co_Occ_Perc.Int", &HoleFill::bkg_co_occ_perc, 60},
    {"CHoleFil.Smooth_Dist.Int", &HoleFill::smooth_dist, 10, kPositive},
};

}  // namespace

// Clears `enabled` first, so that the early return and a failure of the blank-page query both
// leave it false.
Status CHoleDet_IsEnabled(SettingsStore& store, Bag bag, bool& enabled) {
  enabled = false;
  // A finished detection counts only while the hardware flag is off; with the flag set, the
  // switches below still decide.
  if (switch_is_on(store, bag, "CHoleDet.Hole_Detection_Done.Bool") &&
      !flag_is_set(store, bag, "SystemConfig.QPXHardwareAvailable")) {
    return Status::kOk;
  }
  const bool fill = flag_is_set(store, bag, "QPX.Fill.Holes.Enable");
  bool ignore = flag_is_set(store, bag, "QPX.Ignore.Holes.Enable");
  // With this switch on, blank-page detection has the last word, and its answer replaces the flag
  // read above. With ignoring on, fill off and blank-page detection off, hole detection therefore
  // stays off. Fill is enough by itself to turn it on.
  if (switch_is_on(store, bag, "QPX.Ignore.Holes.Enable")) {
    EQPX_TRY(CBlkPage_IsEnabled(store, bag, ignore));
  }
  enabled = fill || ignore;
  return Status::kOk;
}

Status CHoleDet_LoadSettings(const SettingsStore& store, Bag bag,
                             punch_hole_settings_type& settings) {
  return load_settings(&store, bag, SettingTable<Holes>(kHoleKeys), settings);
}

// Loads first and limits afterwards, so a bad value is reported and not silently corrected.
Status CHoleFil_LoadSettings(const SettingsStore& store, Bag bag,
                             fill_holes_settings_type& settings) {
  EQPX_TRY(load_settings(&store, bag, SettingTable<HoleFill>(kFillKeys), settings));
  // Too many backgrounds is not an error, unlike too few: 12 becomes 8, while 0 has already failed
  // the load. After success the count is from 1 to 8.
  settings.max_num_local_bkg = std::min(settings.max_num_local_bkg, kMaxLocalBackgrounds);
  return Status::kOk;
}

}  // namespace eqpx
