/*
 * Fills the settings of text finding in two steps. The table of keys goes through load_settings,
 * which gives each field its stored value or the default of its row; then the character set is cut
 * to length and the blank-out zones are read from numbered keys. Without a store the first step
 * yields plain defaults and no zones are read. The caller must look at the status, because a bad
 * zone is found only after the other fields have been filled.
 */
#include "engine/records/settings/find_text_settings.h"

#include "engine/core/text.h"
#include "engine/records/settings/stored_value.h"

namespace eqpx {
namespace {

using Settings = find_text_settings_type;

// A row holds the key, the field it fills, the default and, where one is needed, a limit. The
// default's type goes with the field's, hence 40.0 for a double but 45 for an int. Keys must keep
// their exact letters, odd spellings included; a changed letter would leave a host's stored value
// unread and bring in the default. The direction default 3 is 1 + 2, so both horizontal and
// vertical lines are looked for. kPositive marks the two divisors, for which 0 must be refused. A
// new field needs a row here, as the struct gives its numbers no initial values.
constexpr Setting<Settings> kKeys[] = {
    {"CFindText.Slider_Pos.Int", &Settings::slider_pos, 45},
    {"CFindText.FindMPLines", &Settings::find_mp_lines, false},
    {"CFindText.FindDarkText", &Settings::find_dark_text, true},
    {"CFindText.FindInvertedText", &Settings::find_inverted_text, false},
    {"CFindText.Direction.Byte", &Settings::direction, 3},
    {"CFindText.UpsideDown.Bool", &Settings::upside_down, true},
    {"CFindText.BreakOnGaps.Bool", &Settings::break_on_gaps, false},
    {"CFindText.WordGapPercThr.Int", &Settings::word_gap_perc_thr, 30},
    {"CFindText.LineGapPercThr.Int", &Settings::line_gap_perc_thr, 120},
    {"CFindText.MainToSmallRatio.Int", &Settings::main_to_small_ratio, 35},
    {"CFindText.TextColorHueAllowedDist.Int", &Settings::text_color_hue_allowed_dist, 2500},
    {"CFindText.MinCompDim.Int", &Settings::min_comp_dim, 12},
    {"CFindText.SmallCompThr.Int", &Settings::small_comp_thr, 5},
    {"CFindText.FringeBrightnessAllowedDiff.Int", &Settings::fringe_brightness_allowed_diff, 64},
    {"CFindText.MinGoodCoreCount.Int", &Settings::min_good_core_count, 3},
    {"CFindText.MinSplitColorDiff.Double", &Settings::min_split_color_diff, 40.0},
    {"CFindText.MinCompHeight.Int", &Settings::min_comp_height, 6},
    {"CFindText.MinHorzPixelsPerComp.Int", &Settings::min_horz_pixels_per_comp, 5},
    {"CFindText.MinCompsForLine.Int", &Settings::min_comps_for_line, 3},
    {"CFindText.DistAboveLine.Int", &Settings::dist_above_line, 4},
    {"CFindText.DistBelowLine.Int", &Settings::dist_below_line, 4},
    {"CFindText.DistFactor.Int", &Settings::dist_factor, 3},
    {"CFindText.OverlapExtra.Int", &Settings::overlap_extra, 10},
    {"CFindText.KillSmallToLargeRatio.Double", &Settings::kill_small_to_large_ratio, 3.0},
    {"CFindText.MinHeightMult.Double", &Settings::min_height_mult, 0.6},
    {"CFindText.MinWidthMult.Double", &Settings::min_width_mult, 0.6},
    {"CFindText.MinOverlapMult.Double", &Settings::min_overlap_mult, 0.6},
    {"CFindText.JoinOverlapRatio.Double", &Settings::join_overlap_ratio, 0.9},
    {"CFindText.HorzAllowedMult.Int", &Settings::horz_allowed_mult, 2},
    {"CFindText.SmallLineHeight.Int", &Settings::small_line_height, 10},
    {"CFindText.MaxHorzCcDist.Int", &Settings::max_horz_cc_dist, 100},
    {"CFindText.MaxVertCcDist.Int", &Settings::max_vert_cc_dist, 100},
    {"CFindText.UnknownCcAngle.Double", &Settings::unknown_cc_angle, -9999.0},
    {"CFindText.MaxBlackLineBreak.Int", &Settings::max_black_line_break, 8},
    {"CFindText.MinMainWhiteLineBreak.Int", &Settings::min_main_white_line_break, 40},
    {"CFindText.MinSecWhiteLineBreak.Int", &Settings::min_sec_white_line_break, 29},
    {"CFindText.LineBreakMult.Int", &Settings::line_break_mult, 8},
    {"CFindText.MinExpandBlackPrec.Int", &Settings::min_expand_black_prec, 75},
    {"CFindText.MinFillHoleCharHeight.Int", &Settings::min_fill_hole_char_height, 50},
    {"CFindText.MinFillHoleCharThickness.Int", &Settings::min_fill_hole_char_thickness, 6},
    {"CFindText.MaxHoleColorDiff.Int", &Settings::max_hole_color_diff, 1500},
    {"CFindText.MaxHoleGray_Diff.Int", &Settings::max_hole_gray_diff, 48},
    {"CFindText.UseFieldStats.Bool", &Settings::use_field_stats, false},
    {"CFindText.UseOcrGuidedDetection.Bool", &Settings::use_ocr_guided_detection, false},
    {"CFindText.DetectBackwardShearedChars.Bool", &Settings::detect_backward_sheared_chars, false},
    {"CFindText.NumThr.Int", &Settings::num_thr, 30},
    {"CFindText.ThrStep.Int", &Settings::thr_step, 8},
    {"CFindText.MinHeight.Int", &Settings::min_height, 15},
    {"CFindText.MaxHeight.Int", &Settings::max_height, 100},
    {"CFindText.AspectRatioPerc.Int", &Settings::aspect_ratio_perc, 66},
    {"CFindText.EstStrokeThicknessDiv.Int", &Settings::est_stroke_thickness_div, 7, kPositive},
    {"CFindText.StrokeThicknessPerc.Int", &Settings::stroke_thickness_perc, 50},
    {"CFindText.WeiRedToGray.Int", &Settings::wei_red_to_gray, 2},
    {"CFindText.WeiGreenToGray.Int", &Settings::wei_green_to_gray, 7},
    {"CFindText.WeiBlueToGray.Int", &Settings::wei_blue_to_gray, 1},
    {"CFindText.ThinThrDPI.Int", &Settings::thin_thr_dpi, 400},
    {"CFindText.RecognitionConfThr.Double", &Settings::recognition_conf_thr, 0.2},
    {"CFindText.CharacterDetectionThr.Double", &Settings::character_detection_thr, 0.2},
    {"CFindText.CombinedRecogDetetionThr.Double", &Settings::combined_recog_detection_thr, 0.2},
    {"CFindText.ZoneMarginPerc.Int", &Settings::zone_margin_perc, 25},
    {"CFindText.MinZoneCharHeightPerc.Int", &Settings::min_zone_char_height_perc, 50},
    {"CFindText.MaxZoneCharHeightPerc.Int", &Settings::max_zone_char_height_perc, 150},
    {"CFindText.ShearDegrees.Double", &Settings::shear_degrees, 15.0},
    {"CFindText.MinDiffConf.Double", &Settings::min_diff_conf, 0.5},
    {"CFindText.AltYMarginPerc.Int", &Settings::alt_y_margin_perc, 25},
    {"CFindText.AltXMarginPerc.Int", &Settings::alt_x_margin_perc, 133},
    {"CFindText.AltSrokeThicknessAllowed.Int", &Settings::alt_stroke_thickness_allowed, 4},
    {"CFindText.MinNumPixelsDiacritics.Int", &Settings::min_num_pixels_diacritics, 8},
    {"CFindText.DiacriticYMarginPerc.Int", &Settings::diacritic_y_margin_perc, 15},
    {"CFindText.DiacriticXMarginPerc.Int", &Settings::diacritic_x_margin_perc, 33},
    {"CFindText.UpperMinStrokeThrForThinning.Int", &Settings::upper_min_stroke_thr_for_thinning, 7},
    {"CFindText.LowerMinStrokeThrForThinning.Int", &Settings::lower_min_stroke_thr_for_thinning, 5},
    {"CFindText.MaxTransitionsComplex.Int", &Settings::max_transitions_complex, 3},
    {"CFindText.MaxTransitionsSimple.Int", &Settings::max_transitions_simple, 3},
    {"CFindText.MinWIdthHeight.Int", &Settings::min_width_height, 1},
    {"CFindText.MinBlacknessPerc.Int", &Settings::min_blackness_perc, 4},
    {"CFindText.MaxBlacknessPerc.Int", &Settings::max_blackness_perc, 75},
    {"CFindText.MaxCompPageRatio.Int", &Settings::max_comp_page_ratio, 4, kPositive},
    {"CFindText.MinPixels.Int", &Settings::min_pixels, 20},
    {"CFindText.ThrAngleDev45.Int", &Settings::thr_angle_dev_45, 22},
    {"CFindText.Max_WH_HW_Ratio.Double", &Settings::max_wh_hw_ratio, 6.0},
    {"CFindText.AspectRatioAllow.Double", &Settings::aspect_ratio_allow, 0.02},
    {"CFindText.AspectRatioKill.Double", &Settings::aspect_ratio_kill, 0.01},
    {"CFindText.VeryHighActThr.Double", &Settings::very_high_act_thr, 0.9},
    {"CFindText.CheckForDiacritics.Bool", &Settings::check_for_diacritics, false},
    {"CFindText.FindAltCharPieces.Bool", &Settings::find_alt_char_pieces, true},
    {"CFindText.CharSet.String", &Settings::char_set,
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789\\|/&()"},
};

// The default set has 26 + 26 + 10 + 6 = 68 characters and stays far below this limit.
constexpr size_t kMaxCharSetLength = 255;

// X1, X2, Y1, Y2 stand for left, right, top and bottom. Keys are paired with the sides by
// position, so the order must not change. The zone's number is appended when reading.
constexpr Keys<4> kZoneBoxKeys = {"CFindText.BlankOutZone.bbX1", "CFindText.BlankOutZone.bbX2",
                                  "CFindText.BlankOutZone.bbY1", "CFindText.BlankOutZone.bbY2"};
// Same order of sides as the box keys, since each range belongs to the edge at that position.
constexpr Keys<4> kZoneRangeKeys = {
    "CFindText.BlankOutZone.RangeX1", "CFindText.BlankOutZone.RangeX2",
    "CFindText.BlankOutZone.RangeY1", "CFindText.BlankOutZone.RangeY2"};
// The margins follow that order too.
constexpr Keys<4> kZoneMarginKeys = {
    "CFindText.BlankOutZone.MarginX1", "CFindText.BlankOutZone.MarginX2",
    "CFindText.BlankOutZone.MarginY1", "CFindText.BlankOutZone.MarginY2"};

// Accepts ranges and margins of zero but no negative number, and demands a box with some width and
// height.
bool is_valid(const blank_out_zone_type& zone) {
  for (Side side : kAllSides) {
    if (zone.box[side] < 0 || zone.range[side] < 0 || zone.margin[side] < 0) return false;
  }
  // The comparison is strict: a box from 500 to 500 is empty and fails, while 500 to 1000 is one
  // inch wide.
  return zone.box.left < zone.box.right && zone.box.top < zone.box.bottom;
}

// Appends to `zones` as it goes and stops at the first bad zone, which stays in the list. After a
// failure the list is therefore not to be used.
Status load_blank_out_zones(const SettingsStore& store, Bag bag,
                            Vector<blank_out_zone_type>& zones) {
  // No count means no zones, even if zone keys are stored.
  const int count = store.get_int(bag, "CFindText.NumBlankOutZones.Int").value_or(0);
  // Checked before the loop, so that a stray count cannot make it build more than five zones.
  if (count < 0 || count > kMaxBlankOutZones) return Status::kBadSetting;
  for (int index = 0; index < count; ++index) {
    // Two digits with a leading zero: zone 3 reads its left edge from
    // CFindText.BlankOutZone.bbX1.03.Int.
    const String suffix = format_text(".%02d.Int", index);
    // The reference is good for this pass only, since the next emplace_back may move the zones.
    blank_out_zone_type& zone = zones.emplace_back();
    read_stored(store, bag, kZoneBoxKeys, zone.box, suffix);
    read_stored(store, bag, kZoneRangeKeys, zone.range, suffix);
    read_stored(store, bag, kZoneMarginKeys, zone.margin, suffix);
    if (!is_valid(zone)) return Status::kBadSetting;
  }
  return Status::kOk;
}

}  // namespace

Status CFindText_LoadSettings(const SettingsStore* store, Bag bag, Settings& settings) {
  EQPX_TRY(load_settings(store, bag, kKeys, settings));
  // Starting at position 0 is valid for an empty string too, and a shorter set is left whole.
  settings.char_set = settings.char_set.substr(0, kMaxCharSetLength);
  // A record that is loaded again would otherwise keep its earlier zones and gain the new ones on
  // top.
  settings.blank_out_zones.clear();
  // The zone reader takes a reference, so it is called only when there is a store to dereference.
  return store ? load_blank_out_zones(*store, bag, settings.blank_out_zones) : Status::kOk;
}

}  // namespace eqpx
