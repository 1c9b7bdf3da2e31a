#include "engine/records/settings/band_settings.h"

#include "engine/records/settings/stored_value.h"

namespace eqpx {
namespace {

using Check = check_settings_typeQPX;
using Mrz = mrz_settings_type;

constexpr double kDefaultAspectDiff = 0.25;
constexpr double kDefaultCornerError = 0.25;

constexpr Setting<Check> kCheckKeys[] = {
    {"CSkewDetect.check_luv_thr_front.Int", &Check::check_luv_thr_front, 255},
    {"CSkewDetect.check_luv_thr_back.Int", &Check::check_luv_thr_back, 250},
    {"CSkewDetect.check_min_num_micr.Int", &Check::check_min_num_micr, 5},
    {"CSkewDetect.check_max_num_micr.Int", &Check::check_max_num_micr, 256},
    {"CSkewDetect.check_micr_transit_validation_type.Int",
     &Check::check_micr_transit_validation_type, 0},
    {"CSkewDetect.check_micr_height_to_bot_offset_ratio.Double",
     &Check::check_micr_height_to_bot_offset_ratio, 6.0},
    {"CSkewDetect.check_max_projective_check_height.Double",
     &Check::check_max_projective_check_height, 5.5},
    {"CSkewDetect.check_falloff_percent.Int", &Check::check_falloff_percent, 65},
    {"CSkewDetect.check_large_bump_thr.Int", &Check::check_large_bump_thr, 70},
    {"CSkewDetect.check_alt_angle_peak_thr.Int", &Check::check_alt_angle_peak_thr, 5},
    {"CSkewDetect.check_alt_angle_diff.Double", &Check::check_alt_angle_diff, 1.0},
    {"CSkewDetect.check_peak_sensitivity_thr.Int", &Check::check_peak_sensitivity_thr, 5},
    {"CSkewDetect.check_front_max_angle_diff_top.Double", &Check::check_front_max_angle_diff_top,
     7.5},
    {"CSkewDetect.check_front_max_angle_diff_bot.Double", &Check::check_front_max_angle_diff_bot,
     2.0},
    {"CSkewDetect.check_front_max_angle_diff_lr.Double", &Check::check_front_max_angle_diff_lr,
     15.0},
    {"CSkewDetect.check_back_max_angle_diff.Double", &Check::check_back_max_angle_diff, 35.0},
    {"CSkewDetect.check_max_margin_top.Double", &Check::check_max_margin_top, 0.35},
    {"CSkewDetect.check_max_margin_bottom.Double", &Check::check_max_margin_bottom, 0.2},
    {"CSkewDetect.check_max_margin_left.Double", &Check::check_max_margin_left, 0.3},
    {"CSkewDetect.check_max_margin_right.Double", &Check::check_max_margin_right, 0.3},
};

constexpr Keys<7> kCheckThresholdKeys = {
    "CSkewDetect.check_micr_thr_0.Byte", "CSkewDetect.check_micr_thr_1.Byte",
    "CSkewDetect.check_micr_thr_2.Byte", "CSkewDetect.check_micr_thr_3.Byte",
    "CSkewDetect.check_micr_thr_4.Byte", "CSkewDetect.check_micr_thr_5.Byte",
    "CSkewDetect.check_micr_thr_6.Byte"};

constexpr Setting<Mrz> kMrzKeys[] = {
    {"CSkewDetect.mrz_bkg_suppression.Bool",
     &Mrz::mrz_bkg_suppression,
     false,
     {.scope = Scope::kDefaults}},
    {"CSkewDetect.mrz_luv_thr.Int", &Mrz::mrz_luv_thr, 250},
    {"CSkewDetect.mrz_min_num_char.Int", &Mrz::mrz_min_num_char, 5},
    {"CSkewDetect.mrz_max_num_char.Int", &Mrz::mrz_max_num_char, 1024},
    {"CSkewDetect.mrz_height_to_bot_offset_ratio.Double", &Mrz::mrz_height_to_bot_offset_ratio,
     6.0},
    {"CSkewDetect.mrz_max_projective_mrz_doc_height.Double",
     &Mrz::mrz_max_projective_mrz_doc_height, 5.5},
    {"CSkewDetect.mrz_falloff_percent.Int", &Mrz::mrz_falloff_percent, 60},
    {"CSkewDetect.mrz_large_bump_thr.Int", &Mrz::mrz_large_bump_thr, 70},
    {"CSkewDetect.mrz_alt_angle_peak_thr.Int", &Mrz::mrz_alt_angle_peak_thr, 5},
    {"CSkewDetect.mrz_alt_angle_diff.Double", &Mrz::mrz_alt_angle_diff, 1.0},
    {"CSkewDetect.mrz_peak_sensitivity_thr.Int", &Mrz::mrz_peak_sensitivity_thr, 5},
    {"CSkewDetect.mrz_max_angle_diff_top.Double", &Mrz::mrz_max_angle_diff_top, 7.5},
    {"CSkewDetect.mrz_max_angle_diff_bot.Double", &Mrz::mrz_max_angle_diff_bot, 2.0},
    {"CSkewDetect.mrz_max_angle_diff_lr.Double", &Mrz::mrz_max_angle_diff_lr, 15.0},
    {"CSkewDetect.mrz_max_margin_top.Double", &Mrz::mrz_max_margin_top, 0.45},
    {"CSkewDetect.mrz_max_margin_bottom.Double", &Mrz::mrz_max_margin_bottom, 0.3},
    {"CSkewDetect.mrz_max_margin_left.Double", &Mrz::mrz_max_margin_left, 0.4},
    {"CSkewDetect.mrz_max_margin_right.Double", &Mrz::mrz_max_margin_right, 0.4},
    {"CSkewDetect.rectangularization_angle_thr.double", &Mrz::mrz_rectangularization_angle_thr,
     kDefaultCornerError},
};

constexpr Keys<5> kMrzThresholdKeys = {"CSkewDetect.mrz_thr_0.Byte", "CSkewDetect.mrz_thr_1.Byte",
                                       "CSkewDetect.mrz_thr_2.Byte", "CSkewDetect.mrz_thr_3.Byte",
                                       "CSkewDetect.mrz_thr_4.Byte"};

}  // namespace

check_settings_typeQPX init_check_settings() {
  Check settings = default_settings<Check>(kCheckKeys);
  settings.check_micr_thr = {128, 192, 64, 160, 96, 224, 32};
  settings.check_max_aspect_diff = kDefaultAspectDiff;
  settings.check_max_rect_90_error = kDefaultCornerError;
  return settings;
}

mrz_settings_type init_mrz_settings() {
  Mrz settings = default_settings<Mrz>(kMrzKeys);
  settings.mrz_thr = {128, 96, 160, 64, 192};
  settings.mrz_document_max_aspect_diff = kDefaultAspectDiff;
  return settings;
}

Status load_check_settings(const SettingsStore& store, Bag bag, Check& settings) {
  settings = init_check_settings();
  read_stored(store, bag, kCheckThresholdKeys, settings.check_micr_thr);
  return load_settings(&store, bag, kCheckKeys, settings);
}

Status load_mrz_settings(const SettingsStore& store, Bag bag, Mrz& settings) {
  settings = init_mrz_settings();
  read_stored(store, bag, kMrzThresholdKeys, settings.mrz_thr);
  return load_settings(&store, bag, kMrzKeys, settings);
}

}  // namespace eqpx
