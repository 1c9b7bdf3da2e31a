/*
 * Loads three groups of colour settings: detection, drop-out and background bleach. Each loader
 * first reads plain values through key tables, then adjusts or derives the rest from further keys.
 * Detection and bleach both shift values by an aggressiveness centred on 128, but detection keeps
 * fractions and a floor of 1, while bleach truncates to whole numbers and stops at 0. The loaders
 * share no state and can be called in any order.
 */
#include "engine/records/settings/color_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/records/settings/stored_value.h"

namespace eqpx {
namespace {

using Detect = color_detect_settings_type;
using Dropout = color_dropout_settings_type;
using Bleach = bleach_settings_type;

// The aggressiveness that moves nothing, also assumed where none is stored.
constexpr int kNeutral = 128;

constexpr Setting<Detect> kDetectKeys[] = {
    {"CColrDet.Cluster_Dist.Int", &Detect::cluster_dist, 1},
    {"CColrDet.Max_Color_Clusters.Int", &Detect::max_color_clusters, 128},
    {"CColrDet.Step_Inside.Int", &Detect::step_inside, 75},
    {"CColrDet.Min_Background_Perc.Int", &Detect::min_background_perc, 50},
    {"CColrDet.large_color_perc.Int", &Detect::large_color_perc, 15},
    {"CColrDet.Min_Class_Count.Int", &Detect::min_class_count, 26},
    {"CColrDet.Large_Color_Threshold.Double", &Detect::large_color_threshold, 25.0},
    {"CColrDet.Small_Color_Threshold.Double", &Detect::small_color_threshold, 6.6},
    {"CColrDet.Dark_Gray.Int", &Detect::dark_gray, 64},
    {"CColrDet.Light_Gray.Int", &Detect::light_gray, 128},
    {"CColrDet.Num_Horz_Streaks.Int", &Detect::num_horz_streaks, 3},
    {"CColrDet.Num_Vert_Streaks.Int", &Detect::num_vert_streaks, 7},
    {"CColrDet.Thr_Horz_Streaks.Int", &Detect::thr_horz_streaks, 40},
    {"CColrDet.Thr_Vert_Streaks.Int", &Detect::thr_vert_streaks, 40},
    {"CColrDet.Bkg_Channel_Diff_Thr.Int", &Detect::bkg_channel_diff_thr, 16},
    {"CColrDet.Bkg_Channel_Brightness_Thr.Int", &Detect::bkg_channel_brightness_thr, 32},
    {"CColrDet.min_edge_strength.Int", &Detect::min_edge_strength, 48},
    {"CColrDet.max_area_thr.Int", &Detect::max_area_thr, 40},
    {"CColrDet.score_multiplier.Int", &Detect::score_multiplier, 20},
    {"ColorDetect.SmallObjEnable", &Detect::small_obj_enable, true},
    {"ColorDetect.DropBGColorForBitonalFG", &Detect::drop_bg_color_for_bitonal_fg, false},
};

// slider_percent holds the raw slider position after this table, here 128, until
// CColrDrp_LoadSettings converts it.
constexpr Setting<Dropout> kDropoutKeys[] = {
    {"CColrDrp.Cluster_Dist.Int", &Dropout::cluster_dist, 2},
    {"CColrDrp.Step_Inside.Int", &Dropout::step_inside, 75},
    {"CColrDrp.Slider_Pos.Int", &Dropout::slider_percent, 128},
};

constexpr Setting<Bleach> kBleachKeys[] = {
    {"CBleach.Do_Shading_Removal.Bool", &Bleach::do_shading_removal, false},
    {"CBleach.Co_Occurrence_Threshold.Int", &Bleach::co_occurrence_threshold, 50},
    {"Color.BackgroundBleach.Snap.To.White.Enable", &Bleach::snap_to_white, false},
};

// Loaded for every choice, also when no snap colour is read.
constexpr Setting<Bleach> kSnapThresholds[] = {
    {"CBleach.Snap_White_White_Thr.Int", &Bleach::snap_white_white_thr, 224},
    {"CBleach.Snap_White_Light_Gray_Thr.Int", &Bleach::snap_white_light_gray_thr, 164},
    {"CBleach.Snap_White_Channel_Diff.Int", &Bleach::snap_white_channel_diff, 16},
};

constexpr Setting<Bleach> kWhiteSnap[] = {
    {"CBleach.Snap_White_Red.Byte", &Bleach::snap_red, 255},
    {"CBleach.Snap_White_Green.Byte", &Bleach::snap_green, 255},
    {"CBleach.Snap_White_Blue.Byte", &Bleach::snap_blue, 255},
    {"CBleach.Snap_White_Gray.Byte", &Bleach::snap_gray, 255},
};

// Writes the same four members as kWhiteSnap, so only one of the two tables may be applied per
// load.
constexpr Setting<Bleach> kBlackSnap[] = {
    {"CBleach.Snap_Black_Red.Byte", &Bleach::snap_red, 0},
    {"CBleach.Snap_Black_Green.Byte", &Bleach::snap_green, 0},
    {"CBleach.Snap_Black_Blue.Byte", &Bleach::snap_blue, 0},
    {"CBleach.Snap_Black_Gray.Byte", &Bleach::snap_gray, 0},
};

// A value moved by the aggressiveness: value + trunc(scaler x (aggressiveness - 128)), not below 0.
struct BleachValue {
  std::string_view color_key;
  std::string_view gray_key;
  int Bleach::*field;
  // Shared by colour and gray pages, as is the default scaler; only the keys differ.
  int fallback;
  std::string_view color_scaler;
  std::string_view gray_scaler;
  double scaler;
};

constexpr BleachValue kBleachValues[] = {
    {"CBleach.Color_Cluster_Dist.Int", "CBleach.Gray_Cluster_Dist.Int", &Bleach::cluster_dist, 2,
     "CBleach.Color_Cluster_Dist_Scaler.Double", "CBleach.Gray_Cluster_Dist_Scaler.Double",
     2.0 / 127},
    {"CBleach.Color_Min_Background_Perc.Int", "CBleach.Gray_Min_Background_Perc.Int",
     &Bleach::min_background_perc, 15, "CBleach.Color_Min_Background_Perc_Scaler.Double",
     "CBleach.Gray_Min_Background_Perc_Scaler.Double", -10.0 / 127},
    {"CBleach.Color_Max_Brightness_Diff.Int", "CBleach.Gray_Max_Brightness_Diff.Int",
     &Bleach::max_brightness_diff, 50, "CBleach.Color_Max_Brightness_Diff_Scaler.Double",
     "CBleach.Gray_Max_Brightness_Diff_Scaler.Double", 30.0 / 127},
    {"CBleach.Color_Max_Darkness_Diff.Int", "CBleach.Gray_Max_Darkness_Diff.Int",
     &Bleach::max_darkness_diff, 30, "CBleach.Color_Max_Darkness_Diff_Scaler.Double",
     "CBleach.Gray_Max_Darkness_Diff_Scaler.Double", 25.0 / 127},
    {"CBleach.Color_Max_Channel_Diff.Int", "CBleach.Gray_Max_Channel_Diff.Int",
     &Bleach::max_channel_diff, 25, "CBleach.Color_Max_Channel_Diff_Scaler.Double",
     "CBleach.Gray_Max_Channel_Diff_Scaler.Double", 20.0 / 127},
};

double moved_threshold(double value, int aggressiveness, double above, double below) {
  const double change = aggressiveness >= kNeutral ? (aggressiveness - kNeutral) * above
                                                   : (kNeutral - aggressiveness) * below;
  // A stored threshold of 5 at aggressiveness 255 would come to -0.5 with the default small-colour
  // scaler, and is held at 1.
  return std::max(1.0, value + change);
}

}  // namespace

Status CColrDet_LoadSettings(const SettingsStore& store, Bag bag,
                             color_detect_settings_type& settings) {
  EQPX_TRY(load_settings(&store, bag, SettingTable<Detect>(kDetectKeys), settings));
  // Only a stored 1 selects the JPEG keys; an absent key or another number selects the others.
  const bool jpeg = store.get_int(bag, "CColrDet.JpegImageFormat").value_or(0) == 1;
  settings.radius =
      store.get_int(bag, jpeg ? "CColrDet.Jpeg_Rad.Int" : "CColrDet.Non_Jpeg_Rad.Int").value_or(5);
  // The fallback depends on the format too, 80 for JPEG and 64 otherwise, while the radius falls
  // back to 5 for both.
  settings.dark_thr =
      store.get_int(bag, jpeg ? "CColrDet.Jpeg_Dark_Thr.Int" : "CColrDet.Non_Jpeg_Dark_Thr.Int")
          .value_or(jpeg ? 80 : 64);
  // Brings 256 and more down to 255; the default of 128 passes unchanged.
  if (settings.max_color_clusters >= 256) settings.max_color_clusters = 255;
  const auto scaler = [&](std::string_view key, double fallback) {
    return store.get_double(bag, key).value_or(fallback);
  };
  // The threshold just loaded is the base of the move, so this has to follow the table pass and
  // run once per load.
  settings.small_color_threshold =
      moved_threshold(settings.small_color_threshold,
                      store.get_int(bag, "ColorDetect.SmallObjAggressiveness").value_or(kNeutral),
                      scaler("CColrDet.Pos_Small_Color_Threshold_Scaler.Double", -5.5 / 127),
                      scaler("CColrDet.Neg_Small_Color_Threshold_Scaler.Double", 13.5 / 127));
  settings.large_color_threshold =
      moved_threshold(settings.large_color_threshold,
                      store.get_int(bag, "ColorDetect.ContentAggressiveness").value_or(kNeutral),
                      scaler("CColrDet.Pos_Large_Color_Threshold_Scaler.Double", -15.0 / 127),
                      scaler("CColrDet.Neg_Large_Color_Threshold_Scaler.Double", 45.0 / 127));
  return Status::kOk;
}

Status CColrDrp_LoadSettings(const SettingsStore& store, Bag bag,
                             color_dropout_settings_type& settings) {
  EQPX_TRY(load_settings(&store, bag, SettingTable<Dropout>(kDropoutKeys), settings));
  // Multiplying first keeps the precision in integers: 128 x 100 / 255 = 50, whereas 128 / 255
  // would already be 0. Position 255 gives 100.
  settings.slider_percent = settings.slider_percent * 100 / 255;
  return Status::kOk;
}

Status CBleach_LoadSettings(const SettingsStore& store, Bag bag, bool color,
                            bleach_settings_type& settings) {
  EQPX_TRY(load_settings(&store, bag, SettingTable<Bleach>(kBleachKeys), settings));
  // Some settings files carry this key with a leading blank.
  const int choice =
      store.get_int(bag, "Color.BackgroundBleach.Choice")
          .value_or(store.get_int(bag, " Color.BackgroundBleach.Choice").value_or(1));
  // Choices 2 and 3 snap always, to white and to black; any other number leaves the decision to
  // snap_to_white.
  settings.snap_always = choice == 2 || choice == 3;
  // Choice 3 takes the black values even if snap_to_white is set. With another choice and no
  // snap_to_white, neither table is read and the snap colours stay as the caller passed them in.
  if (choice == 2 || (choice != 3 && settings.snap_to_white)) {
    EQPX_TRY(load_settings(&store, bag, SettingTable<Bleach>(kWhiteSnap), settings));
  } else if (choice == 3) {
    EQPX_TRY(load_settings(&store, bag, SettingTable<Bleach>(kBlackSnap), settings));
  }
  EQPX_TRY(load_settings(&store, bag, SettingTable<Bleach>(kSnapThresholds), settings));
  const int aggressiveness =
      store.get_int(bag, "Color.BackgroundBleach.Aggressiveness").value_or(kNeutral);
  for (const BleachValue& row : kBleachValues) {
    const int value =
        store.get_int(bag, color ? row.color_key : row.gray_key).value_or(row.fallback);
    const double scaler =
        store.get_double(bag, color ? row.color_scaler : row.gray_scaler).value_or(row.scaler);
    // The change is signed here, so one scaler serves both directions. Truncation makes small
    // moves vanish: cluster_dist stays 2 at an aggressiveness of 191 (63 x 2/127 = 0.99) and
    // becomes 3 at 192. At 0 the move is -2.02, cut to -2, which leaves 0.
    settings.*row.field =
        std::max(0, value + static_cast<int>(scaler * (aggressiveness - kNeutral)));
  }
  return Status::kOk;
}

}  // namespace eqpx
