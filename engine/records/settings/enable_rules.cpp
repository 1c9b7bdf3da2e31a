/*
 * Decides from stored integers which processing modules run for a bag. Text finding, print-kind
 * detection and line finding share two predicates, so line finding follows the wishes of the other
 * two, even after they are done. Each call reads the store afresh. Only the colour rule writes to
 * it: it may settle the output format that output_color_format then reports.
 */
#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

bool machine_print_wanted(const SettingsStore& store, Bag bag) {
  return switch_is_on(store, bag, "CFindText.Enable") &&
         flag_is_set(store, bag, "CFindText.FindMPLines");
}

// Does not ask CFindText.Enable, so print kind can be wanted while text finding is off.
bool hand_print_wanted(const SettingsStore& store, Bag bag) {
  return switch_is_on(store, bag, "CDetectMpHp.Enable") &&
         switch_is_on(store, bag, "CFindText.FindHPLines");
}

}  // namespace

ColorFormat output_color_format(const SettingsStore& store, Bag bag) {
  const std::optional<int> code = store.get_int(bag, "output_image_color_format");
  // A stored code is cast unchecked; only an absent one becomes bitonal.
  return code ? static_cast<ColorFormat>(*code) : ColorFormat::kBitonal;
}

bool CColrDet_IsEnabled(SettingsStore& store, Bag bag) {
  const bool scanner_chose = flag_is_set(store, bag, "TvxScsi.Color.Bitonal.Switching.Capable") &&
                             flag_is_set(store, bag, "TvxScsi.Color.Bitonal.Switching.Complete");
  // Leaves before the write below, so the stored output format stays as it is.
  if (!flag_is_set(store, bag, "ColorDetect.Enable") || scanner_chose) return false;
  if (store.get_int(bag, "input_image_color_format") == static_cast<int>(ColorFormat::kColor)) {
    return output_color_format(store, bag) != ColorFormat::kBitonal ||
           !switch_is_on(store, bag, "QPX.Analyze.Color.Enable");
  }
  // An absent choice counts as 1. A stored gray output (2) is then replaced by bitonal (3).
  if (switch_is_on(store, bag, "ColorDetect.ColorSelection.Choice", true)) {
    store.set_int(bag, "output_image_color_format", static_cast<int>(ColorFormat::kBitonal));
  }
  return false;
}

bool CAOrient_IsEnabled(const SettingsStore& store, Bag bag) {
  return flag_is_set(store, bag, "DetectOrientation.Enable");
}

bool CRotate_IsEnabled(const SettingsStore& store, Bag bag) {
  return switch_is_on(store, bag, "CRotate.Enable", true);
}

int CFindLines_IsEnabled(const SettingsStore& store, Bag bag) {
  if (switch_is_on(store, bag, "CFindLines.Done.Bool")) return 0;
  // A stored 2 is returned as 2, whereas the fallback below gives only 0 or 1.
  if (const int own = store.get_int(bag, "CFindLines.Enable").value_or(0)) return own;
  return hand_print_wanted(store, bag) || machine_print_wanted(store, bag);
}

bool CFindText_IsEnabled(const SettingsStore& store, Bag bag) {
  return !switch_is_on(store, bag, "CFindText.Done.Bool") && machine_print_wanted(store, bag);
}

bool CDetectMpHp_IsEnabled(const SettingsStore& store, Bag bag) {
  return !switch_is_on(store, bag, "CDetectMpHp.Done.Bool") && hand_print_wanted(store, bag);
}

bool CZoneExtract_IsEnabled(const SettingsStore& store, Bag bag) {
  return switch_is_on(store, bag, "CZoneExtract.Enable");
}

bool CRecText_IsEnabled(const SettingsStore& store, Bag bag) {
  return !switch_is_on(store, bag, "CRecText.Done.Bool") &&
         switch_is_on(store, bag, "CRecText.Enable");
}

}  // namespace eqpx
