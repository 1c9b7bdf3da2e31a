/*
 * Loads the settings of the orientation recogniser: first the general ones from one table, then
 * for each script its switch and three limits from a second table. The number of activations to
 * average comes from the first table and lowers the confidence asked of each enabled script, so
 * the general settings have to be loaded first. An error from either table ends the load at once
 * and leaves the remaining scripts unfilled.
 */
#include "engine/records/settings/orientation_settings.h"

#include "engine/records/settings/enable_rules.h"
#include "engine/records/settings/stored_value.h"

namespace eqpx {
namespace {

using Settings = orientation_settings_type;

// The rows marked kPositive refuse 0, because those two values are divisors. The confidence
// threshold here is not lowered for averaging, unlike the scripts' own.
constexpr Setting<Settings> kKeys[] = {
    {"CAOrient.Speed_Accuracy.Int", &Settings::speed_accuracy, 40},
    {"CAOrient.Num_Act_To_Avg.Int", &Settings::num_act_to_avg, 2, kPositive},
    {"CAOrient.Min_Comp_Count.Int", &Settings::min_comp_count, 30},
    {"CAOrient.Min_Acceptance_Count.Int", &Settings::min_acceptance_count, 8},
    {"CAOrient.Confidence_Threshold.Int", &Settings::confidence_threshold, 80},
    {"CAOrient.Max_Cross_Perc.Int", &Settings::max_cross_perc, 60},
    {"CAOrient.Max_Opposite_Perc.Int", &Settings::max_opposite_perc, 80},
    {"CAOrient.Max_Transitions_Complex.Int", &Settings::max_transitions_complex, 6},
    {"CAOrient.Max_Transitions_Simple.Int", &Settings::max_transitions_simple, 3},
    {"CAOrient.Prorate_Min_Width_Height.Int", &Settings::prorate_min_width_height, 0},
    {"CAOrient.Min_Width_Height.Int", &Settings::min_width_height, 7},
    {"CAOrient.Max_Blackness_Perc.Int", &Settings::max_blackness_perc, 75},
    {"CAOrient.Min_Blackness_Perc.Int", &Settings::min_blackness_perc, 4},
    {"CAOrient.Max_Comp_Page_Ratio.Int", &Settings::max_comp_page_ratio, 4, kPositive},
    {"CAOrient.Min_Pixels.Int", &Settings::min_pixels, 20},
    {"CAOrient.Thr_Angle_Dev_45.Int", &Settings::thr_angle_dev_45, 25},
    {"CAOrient.Max_WH_HW_Ratio.Double", &Settings::max_wh_hw_ratio, 3.0},
    {"CAOrient.Aspect_Ratio_Allow.Double", &Settings::aspect_ratio_allow, 0.2},
    {"CAOrient.Aspect_Ratio_Kill.Double", &Settings::aspect_ratio_kill, 0.05},
    {"CAOrient.Try_Other_Polarity.Bool", &Settings::try_other_polarity, true},
    {"CAOrient.Always_Try_Both_Polarities.Bool", &Settings::always_try_both_polarities, false},
    {"CAOrient.Invert_Image.Bool", &Settings::invert_image, false},
    {"CAOrient.Force_Orientation_Decision.Bool", &Settings::force_orientation_decision, true},
    {"CAOrient.If_Not_Confident_Use_Other_Side.Bool", &Settings::if_not_confident_use_other_side,
     true},
};

// The on/off key stands apart from the limits because it is read with switch_is_on, for which only
// 1 means on; the limits go through load_settings.
struct ScriptKeys {
  std::string_view enabled;
  Setting<script_settings_type> limits[3];
};

constexpr auto kConfidence = &script_settings_type::confidence_thr;
constexpr auto kCross = &script_settings_type::max_cross_perc;
constexpr auto kOpposite = &script_settings_type::max_opp_perc;

// Rows must stand in the order of the Script enum, as the same index picks the row and the entry
// of settings.scripts. A script added to the enum needs a row at its place.
constexpr ScriptKeys kScriptKeys[kScriptCount] = {
    {"CAOrient.Latin_Enabled.Bool",
     {{"CAOrient.Latin_Confidence_Thr.Int", kConfidence, 60},
      {"CAOrient.Latin_Max_Cross_Perc.Int", kCross, 95},
      {"CAOrient.Latin_Max_Opp_Perc.Int", kOpposite, 85}}},
    {"CAOrient.Chinese_Japanese_Enabled.Bool",
     {{"CAOrient.Chinese_Japanese_Confidence_Thr.Int", kConfidence, 80},
      {"CAOrient.Chinese_Japanese_Max_Cross_Perc.Int", kCross, 95},
      {"CAOrient.Chinese_Japanese_Max_Opp_Perc.Int", kOpposite, 34}}},
    {"CAOrient.Korean_Enabled.Bool",
     {{"CAOrient.Korean_Confidence_Thr.Int", kConfidence, 60},
      {"CAOrient.Korean_Max_Cross_Perc.Int", kCross, 70},
      {"CAOrient.Korean_Max_Opp_Perc.Int", kOpposite, 75}}},
    {"CAOrient.Cyrillic_Enabled.Bool",
     {{"CAOrient.Cyrillic_Confidence_Thr.Int", kConfidence, 60},
      {"CAOrient.Cyrillic_Max_Cross_Perc.Int", kCross, 95},
      {"CAOrient.Cyrillic_Max_Opp_Perc.Int", kOpposite, 48}}},
    {"CAOrient.Greek_Enabled.Bool",
     {{"CAOrient.Greek_Confidence_Thr.Int", kConfidence, 60},
      {"CAOrient.Greek_Max_Cross_Perc.Int", kCross, 70},
      {"CAOrient.Greek_Max_Opp_Perc.Int", kOpposite, 95}}},
    {"CAOrient.Arabic_Enabled.Bool",
     {{"CAOrient.Arabic_Confidence_Thr.Int", kConfidence, 75},
      {"CAOrient.Arabic_Max_Cross_Perc.Int", kCross, 60},
      {"CAOrient.Arabic_Max_Opp_Perc.Int", kOpposite, 80}}},
};

// Averaging several activations flattens their peak.
constexpr double kConfidenceLostPerActivation = 3;

}  // namespace

Status CAOrient_LoadSettings(const SettingsStore* store, Bag bag, Settings& settings) {
  EQPX_TRY(load_settings(store, bag, kKeys, settings));
  // Averaging 1 activation costs nothing; the default 2 gives 3 * (2 - 1) = 3. kPositive on
  // num_act_to_avg keeps the allowance from going negative.
  const double allowance = kConfidenceLostPerActivation * (settings.num_act_to_avg - 1);
  for (int index = 0; index < kScriptCount; ++index) {
    const ScriptKeys& keys = kScriptKeys[index];
    script_settings_type& script = settings.scripts[index];
    EQPX_TRY(load_settings(store, bag, keys.limits, script));
    // Without a store or without the key the script is on; a stored value other than 1 turns it
    // off.
    script.enabled = !store || switch_is_on(*store, bag, keys.enabled, true);
    // With the defaults, Latin's 60 becomes 57 and Arabic's 75 becomes 72. The threshold was
    // loaded afresh just above, so repeated loads do not lower it twice. A disabled script keeps
    // its threshold as loaded.
    if (script.enabled) script.confidence_thr = truncate(script.confidence_thr - allowance);
  }
  return Status::kOk;
}

}  // namespace eqpx
