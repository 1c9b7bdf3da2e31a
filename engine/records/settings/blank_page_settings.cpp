/*
 * Decides whether blank-page detection has to run and collects the numbers it runs with.
 * CBlkPage_IsEnabled compares the content sensitivity and the hole switch with those of the
 * previous test, kept in two variables for the whole process, whichever store or bag was asked.
 * CBlkPage_LoadSettings fills the struct from kKeys, settles the background and hole switches, and
 * last moves the kScaled fields in place, so that pass needs the loaded values as its base. Both
 * functions read sensitivity and holes through the same helpers and so agree on what an absent key
 * means.
 */
#include "engine/records/settings/blank_page_settings.h"

#include <algorithm>

#include "engine/records/settings/enable_rules.h"
#include "engine/records/settings/stored_value.h"

namespace eqpx {
namespace {

using Settings = blank_page_settings_type;

// Differs from the fallbacks 128 and 0, so with neither key stored the first test after a start or
// a reset still counts as a change.
constexpr int kUnseen = 999;
constexpr int kNeutralSensitivity = 128;

// Seen by the previous enable test of the process, whichever call made it.
int last_content_sensitivity = kUnseen;
int last_holes_switch = kUnseen;

// A row's default has the type of its member. Only the two block dimensions carry kPositive; the
// other rows state no range.
constexpr Setting<Settings> kKeys[] = {
    {"CBlkPage.Scanner_Bkg_Detect.Bool", &Settings::scanner_bkg_detect, false},
    {"CBlkPage.Scanner_Bkg_Diff.Int", &Settings::scanner_bkg_diff, 64},
    {"CBlkPage.Scanner_Bkg_Fill_Dist.Int", &Settings::scanner_bkg_fill_dist, 16},
    {"QPX.Blank.Page.Detect.Bleed.Through", &Settings::bleed_through, true},
    {"CBlkPage.Ignore_Corners.Bool", &Settings::ignore_corners, false},
    {"CBlkPage.Despeck_Size.Int", &Settings::despeck_size, 0},
    {"CBlkPage.Despeck_Thickness.Int", &Settings::despeck_thickness, 0},
    {"CBlkPage.Despeck_Length.Int", &Settings::despeck_length, 0},
    {"CBlkPage.Min_Count_Edge.Int", &Settings::min_count_edge, 75},
    {"CBlkPage.Min_Count_Black.Int", &Settings::min_count_black, 450},
    {"CBlkPage.Step_In.Int", &Settings::step_in, 50},
    {"CBlkPage.Run.Int", &Settings::run, 2},
    {"CBlkPage.Color_Edge.Int", &Settings::color_edge, 7},
    {"CBlkPage.Scanner_Bkg_Thr.Int", &Settings::scanner_bkg_thr, 16},
    {"CBlkPage.Page_Bkg_Thr.Int", &Settings::page_bkg_thr, 24},
    {"CBlkPage.Page_Color_Edge_Thr.Int", &Settings::page_color_edge_thr, 24},
    {"CBlkPage.Bright_Thr.Int", &Settings::bright_thr, 232},
    {"CBlkPage.X_Look_Dist_1.Int", &Settings::x_look_dist_1, 24},
    {"CBlkPage.X_Look_Dist_2.Int", &Settings::x_look_dist_2, 45},
    {"CBlkPage.Max_Stretch_Factor.Double", &Settings::max_stretch_factor, 0.02},
    {"CBlkPage.Match_Block_Width.Int", &Settings::match_block_width, 30, kPositive},
    {"CBlkPage.Match_Block_Height.Int", &Settings::match_block_height, 150, kPositive},
    {"CBlkPage.Min_Block_Count.Int", &Settings::min_block_count, 108},
    {"CBlkPage.Max_Speck_Size.Int", &Settings::max_speck_size, 18},
    {"CBlkPage.BT_Edge_Thr.Int", &Settings::bt_edge_thr, 8},
    {"CBlkPage.BT_Gray_Thr.Int", &Settings::bt_gray_thr, 32},
    {"CBlkPage.BT_Radius.Int", &Settings::bt_radius, 6},
};

// A field moved by the content sensitivity: scaler x (sensitivity - 128), never below 0.
struct Scaled {
  std::string_view key;
  int Settings::*field;
  double above;  // For a sensitivity of 128 or more,
  double below;  // and for less.
  // Empty where `key` serves both sides; a scaler stored there then replaces `above` and `below`
  // alike.
  std::string_view below_key = {};
};

// Each field here also has a row in kKeys, which supplies the value to be moved. Rows with scalers
// of 0 leave their field alone until the store supplies a scaler.
constexpr Scaled kScaled[] = {
    {"CBlkPage.Pos_Min_Count_Edge_Scaler.Double", &Settings::min_count_edge, -45.0 / 127,
     -125.0 / 127, "CBlkPage.Neg_Min_Count_Edge_Scaler.Double"},
    {"CBlkPage.Pos_Min_Count_Black_Scaler.Double", &Settings::min_count_black, -270.0 / 127,
     -1100.0 / 127, "CBlkPage.Neg_Min_Count_Black_Scaler.Double"},
    {"CBlkPage.Max_Speck_Size_Scaler.Double", &Settings::max_speck_size, -12.0 / 127, -12.0 / 127},
    {"CBlkPage.Color_Edge_Scaler.Double", &Settings::color_edge, 0, 0},
    {"CBlkPage.Scanner_Bkg_Thr_Scaler.Double", &Settings::scanner_bkg_thr, 0, 0},
    {"CBlkPage.Page_Bkg_Thr_Scaler.Double", &Settings::page_bkg_thr, 0, 0},
    {"CBlkPage.Page_Color_Edge_Thr_Scaler.Double", &Settings::page_color_edge_thr, 0, 0},
    {"CBlkPage.Bright_Thr_Scaler.Double", &Settings::bright_thr, 0, 0},
    {"CBlkPage.Bt_Edge_Thr_Scaler.Double", &Settings::bt_edge_thr, 0, 0},
    {"CBlkPage.Bt_Gray_Thr_Scaler.Double", &Settings::bt_gray_thr, 0, 0},
    {"CBlkPage.Bt_Radius_Scaler.Double", &Settings::bt_radius, 0, 0},
};

// The stored numbers are joined bit by bit: 1 and 2 give 3, while 1 and 0 give the same 1 as 0 and
// 1, so moving a 1 from one key to the other is not seen as a change.
int holes_switch(const SettingsStore& store, Bag bag) {
  return store.get_int(bag, "QPX.Ignore.Holes.Enable").value_or(0) |
         store.get_int(bag, "QPX.Fill.Holes.Enable").value_or(0);
}

int content_sensitivity(const SettingsStore& store, Bag bag) {
  return store.get_int(bag, "QPX.Blank.Page.Content.Sensitivity").value_or(kNeutralSensitivity);
}

}  // namespace

Status CBlkPage_IsEnabled(SettingsStore& store, Bag bag, bool& enabled) {
  enabled = false;
  if (!flag_is_set(store, bag, "QPX.Blank.Page.Deletion.Enable")) {
    // The result goes to the current settings bag, which need not be the `bag` that was read.
    store.set_int(store.current_settings_bag(), "QPX.Blank.Page.Is.Blank", 0);
    // Forgetting both values makes the next test with deletion on report a change, even if neither
    // setting moved in between.
    last_content_sensitivity = last_holes_switch = kUnseen;
    return Status::kOk;
  }
  const int sensitivity = content_sensitivity(store, bag);
  const bool sensitivity_changed = sensitivity != last_content_sensitivity;
  // Both last values are stored before the result is formed, since the || chain may stop early and
  // would otherwise leave one of them stale.
  last_content_sensitivity = sensitivity;
  const int holes = holes_switch(store, bag);
  const bool holes_changed = holes != last_holes_switch;
  last_holes_switch = holes;
  // The host's finished detection counts only while nothing changed and no hardware is flagged as
  // available.
  enabled = !flag_is_set(store, bag, "CBlkPage.Blank_Page_Detection_Done.Bool") ||
            sensitivity_changed || holes_changed ||
            flag_is_set(store, bag, "SystemConfig.QPXHardwareAvailable");
  return Status::kOk;
}

Status CBlkPage_LoadSettings(const SettingsStore& store, Bag bag, bool scanner_bkg_is_black,
                             blank_page_settings_type& settings) {
  EQPX_TRY(load_settings(&store, bag, SettingTable<Settings>(kKeys), settings));
  // The stored switch can only be narrowed here: a background that is not black turns it off.
  settings.scanner_bkg_detect = settings.scanner_bkg_detect && scanner_bkg_is_black;
  settings.holes = holes_switch(store, bag) != 0;

  const int sensitivity = content_sensitivity(store, bag);
  const double change = sensitivity - kNeutralSensitivity;
  for (const Scaled& row : kScaled) {
    const bool above = sensitivity >= kNeutralSensitivity;
    // Exactly 128 counts as above, though the change is then 0 and the choice of key has no
    // effect.
    const std::string_view key = above || row.below_key.empty() ? row.key : row.below_key;
    const double scaler = store.get_double(bag, key).value_or(above ? row.above : row.below);
    int& field = settings.*row.field;
    // The cast drops the fraction towards zero. For min_count_edge, 75 by default, a sensitivity
    // of 192 gives -45/127 x 64 = -22.7, so 75 - 22 = 53; a sensitivity of 64 gives -125/127 x -64
    // = 62.99, so 75 + 62 = 137.
    field = std::max(0, field + static_cast<int>(scaler * change));
  }
  return Status::kOk;
}

}  // namespace eqpx
