// Which barcode symbologies the caller is interested in.

#pragma once

#include "engine/core/settings_store.h"

namespace eqpx {

struct barcode_settings_type {
  uint32_t symbology_mask = 0;  // One bit for each of a barcode's type indices.
};

barcode_settings_type CBarcode_LoadSettings(const SettingsStore& store, Bag bag);

}  // namespace eqpx
