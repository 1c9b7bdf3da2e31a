#include "engine/records/settings/text_settings.h"

#include <algorithm>

#include "engine/records/field_template.h"
#include "engine/records/network_slots.h"
#include "engine/records/settings/stored_value.h"
#include "engine/records/text_line.h"

namespace eqpx {
namespace {

using Lines = find_lines_settings_type;
using PrintKind = mphp_settings_type;
using Recognition = rec_text_settings_type;

constexpr Setting<Lines> kLineKeys[] = {
    {"CFindLines.Enable", &Lines::enable, false},
    {"CFindLines.RemoveLines.Bool", &Lines::remove_lines, false},
    {"CFindLines.Slider_Pos.Int", &Lines::slider_pos, 45},
    {"CFindLines.Direction.Byte", &Lines::direction, 3},
    {"CFindLines.MinSegLength.Int", &Lines::min_seg_length, 24},
    {"CFindLines.MinLineLength.Int", &Lines::min_line_length, 75},
    {"CFindLines.MaxLineThickness.Int", &Lines::max_line_thickness, 24},
    {"CFindLines.MaxFatStretch.Int", &Lines::max_fat_stretch, 60, {.min = 0}},
    {"CFindLines.MaxBrokenLineThickness.Int", &Lines::max_broken_line_thickness, 3},
    {"CFindLines.FringeThickness.Int", &Lines::fringe_thickness, 3},
    {"CFindLines.StitchLines.Bool", &Lines::stitch_lines, true},
    {"CFindLines.MaxComponents.Int", &Lines::max_components, 250000},
    {"CFindLines.ThickenRad.Int", &Lines::thicken_rad, 1},
    {"CFindLines.AspectThr.Int", &Lines::aspect_thr, 18, kPositive},
    {"CFindLines.MinGoodPercent.Int", &Lines::min_good_percent, 60},
};

constexpr Setting<PrintKind> kPrintKindKeys[] = {
    {"CDetectMpHp.DetectSignatures.Bool", &PrintKind::detect_signatures, false},
    {"CDetectMpHp.NumActToAvg.Int", &PrintKind::num_act_to_avg, 4, kPositive},
    {"CDetectMpHp.ConfidenceThreshold.Int", &PrintKind::confidence_threshold, 0},
    {"CDetectMpHp.MaxTransitionsComplex.Int", &PrintKind::max_transitions_complex, 6},
    {"CDetectMpHp.MaxTransitionsSimple.Int", &PrintKind::max_transitions_simple, 3},
    {"CDetectMpHp.MinWidthHeight.Int", &PrintKind::min_width_height, 10},
    {"CDetectMpHp.MaxBlacknessPerc.Int", &PrintKind::max_blackness_perc, 90},
    {"CDetectMpHp.MinBlacknessPerc.Int", &PrintKind::min_blackness_perc, 1},
    {"CDetectMpHp.MaxBbBlacknessPerc.Int", &PrintKind::max_bb_blackness_perc, 32},
    {"CDetectMpHp.MaxCompPageRatio.Int", &PrintKind::max_comp_page_ratio, 2, kPositive},
    {"CDetectMPHp.High_Freq_Threshold.Int", &PrintKind::high_freq_threshold, 1000},
    {"CDetectMpHp.IgnoreSmallCompsThreshold.Int", &PrintKind::ignore_small_comps_threshold, 10000},
    {"CDetectMpHp.MinPixels.Int", &PrintKind::min_pixels, 20},
    {"CDetectMpHp.ThrAngleDev45.Int", &PrintKind::thr_angle_dev_45, 0},
    {"CDetectMpHp.MaxWhHwRatio.Double", &PrintKind::max_wh_hw_ratio, 5.0},
    {"CDetectMpHp.AspectRatioAllow.Double", &PrintKind::aspect_ratio_allow, 0.000002},
    {"CDetectMpHp.AspectRatioKill.Double", &PrintKind::aspect_ratio_kill, 0.000002},
    {"CDetectMpHp.NetworkFlags.Int", &PrintKind::network_flags, 1},
};

constexpr SettingRules kPercent = {.min = 0, .max = 100};

constexpr Setting<Rect> kPrintKindRegionKeys[] = {
    {"CDetectMpHp.RegionOfInterestPercX1.Int", &Rect::left, 0, kPercent},
    {"CDetectMpHp.RegionOfInterestPercY1.Int", &Rect::top, 0, kPercent},
    {"CDetectMpHp.RegionOfInterestPercX2.Int", &Rect::right, 100, kPercent},
    {"CDetectMpHp.RegionOfInterestPercY2.Int", &Rect::bottom, 100, kPercent},
};

constexpr Setting<Recognition> kRecognitionKeys[] = {
    {"CRecText.Slider_Pos.Int", &Recognition::slider_pos, 45},
    {"CRecText.DoRecognitionMP.Bool", &Recognition::do_recognition_mp, false},
    {"CRecText.DoRecognitionHP.Bool", &Recognition::do_recognition_hp, false},
    {"CRecText.UseMultithresholdRecognition.Bool", &Recognition::use_multithreshold, false},
    {"CRecText.Direction.Byte", &Recognition::direction, 1},
};

}  // namespace

Status load_field_template_setting(const SettingsStore& store, Bag bag, std::string_view key,
                                   String& field_template) {
  field_template = store.get_string(bag, key).value_or("").substr(0, kMaxFieldTemplateLength);
  return failed(parse_field_template(field_template)) ? Status::kBadSetting : Status::kOk;
}

Status load_network_setting(const SettingsStore& store, Bag bag, std::string_view key, int& slot) {
  const std::optional<std::string_view> name = store.get_string(bag, key);
  const std::optional<int> found = name ? find_char_network(*name) : char_slot::kGeneric;
  if (!found) return Status::kBadSetting;
  slot = *found;
  return Status::kOk;
}

Status CFindLines_LoadSettings(const SettingsStore* store, Bag bag, int x_dpi, Lines& settings) {
  constexpr int kSettingsDpi = 300;
  constexpr int kShortestPiece = 23;
  EQPX_TRY(load_settings(store, bag, kLineKeys, settings));
  for (int* length : {&settings.min_seg_length, &settings.min_line_length,
                      &settings.max_line_thickness, &settings.max_fat_stretch}) {
    *length = truncate(1.0 * *length * x_dpi / kSettingsDpi);
  }
  settings.min_seg_length2 = std::max(settings.min_seg_length, kShortestPiece);
  return Status::kOk;
}

Status CDetectMpHp_LoadSettings(const SettingsStore* store, Bag bag, PrintKind& settings) {
  Rect& region = settings.region_of_interest_perc;
  EQPX_TRY(load_settings(store, bag, kPrintKindKeys, settings));
  EQPX_TRY(load_settings(store, bag, kPrintKindRegionKeys, region));
  return region.left < region.right && region.top < region.bottom ? Status::kOk
                                                                  : Status::kBadSetting;
}

Status CRecText_LoadSettings(SettingsStore* store, Bag bag, Recognition& settings) {
  constexpr std::string_view kTemplateKey = "CRecText.FieldTemplate.String";
  EQPX_TRY(load_settings(store, bag, kRecognitionKeys, settings));
  if (!store) return Status::kOk;

  int slot = char_slot::kGeneric;
  if (settings.do_recognition_mp) {
    String field_template;
    EQPX_TRY(load_field_template_setting(*store, bag, kTemplateKey, field_template));
    store->set_string(bag, kTemplateKey, field_template);
    EQPX_TRY(load_network_setting(*store, bag, "CRecText.FontNetworkName.String", slot));
  }
  store->set_int(bag, "CRecText.FontNetworkIndex.Int", slot);
  return Status::kOk;
}

}  // namespace eqpx
