#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

bool machine_print_wanted(const SettingsStore& store, Bag bag) {
  return switch_is_on(store, bag, "CFindText.Enable") &&
         flag_is_set(store, bag, "CFindText.FindMPLines");
}

bool hand_print_wanted(const SettingsStore& store, Bag bag) {
  return switch_is_on(store, bag, "CDetectMpHp.Enable") &&
         switch_is_on(store, bag, "CFindText.FindHPLines");
}

}  // namespace

ColorFormat output_color_format(const SettingsStore& store, Bag bag) {
  const std::optional<int> code = store.get_int(bag, "output_image_color_format");
  return code ? static_cast<ColorFormat>(*code) : ColorFormat::kBitonal;
}

bool CAOrient_IsEnabled(const SettingsStore& store, Bag bag) {
  return flag_is_set(store, bag, "DetectOrientation.Enable");
}

bool CRotate_IsEnabled(const SettingsStore& store, Bag bag) {
  return switch_is_on(store, bag, "CRotate.Enable", true);
}

bool CFindLines_IsEnabled(const SettingsStore& store, Bag bag) {
  if (switch_is_on(store, bag, "CFindLines.Done.Bool")) return false;
  if (const int own = store.get_int(bag, "CFindLines.Enable").value_or(0)) return own == 1;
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
