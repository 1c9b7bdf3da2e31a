// The enable rules that modules ask of each other. `bag` is the results bag of a side.

#pragma once

#include <string_view>

#include "engine/core/settings_store.h"

namespace eqpx {

// Only the value 1 turns a switch on.
inline bool switch_is_on(const SettingsStore& store, Bag bag, std::string_view key,
                         bool if_absent = false) {
  return store.get_int(bag, key).value_or(if_absent) == 1;
}

// Any value but 0 sets a flag.
inline bool flag_is_set(const SettingsStore& store, Bag bag, std::string_view key,
                        bool if_absent = false) {
  return store.get_int(bag, key).value_or(if_absent) != 0;
}

enum class ColorFormat : int { kColor = 1, kGray = 2, kBitonal = 3 };

// The kind of image that the call is to deliver.
ColorFormat output_color_format(const SettingsStore& store, Bag bag);

// Only colour input is analysed. For other input this may settle on bitonal output instead.
bool CColrDet_IsEnabled(SettingsStore& store, Bag bag);

bool CAOrient_IsEnabled(const SettingsStore& store, Bag bag);
bool CRotate_IsEnabled(const SettingsStore& store, Bag bag);

// Also on for text finding and print kind, which rely on its marks. Its own switch is answered as
// it stands: any value but 0 asks for a 1-bit image, and only 1 runs the module.
int CFindLines_IsEnabled(const SettingsStore& store, Bag bag);
bool CFindText_IsEnabled(const SettingsStore& store, Bag bag);
bool CDetectMpHp_IsEnabled(const SettingsStore& store, Bag bag);
bool CZoneExtract_IsEnabled(const SettingsStore& store, Bag bag);
bool CRecText_IsEnabled(const SettingsStore& store, Bag bag);

}  // namespace eqpx
