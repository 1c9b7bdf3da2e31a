#include "engine/records/settings/barcode_settings.h"

#include "engine/records/barcode.h"
#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

constexpr std::string_view kSymbologyKeys[kBarcodeTypeCount] = {
    "CBarcode.BC_3of9.Bool",       "CBarcode.BC_I2of5.Bool",      "CBarcode.BC_128.Bool",
    "CBarcode.BC_EAN.Bool",        "CBarcode.BC_UPC_A.Bool",      "CBarcode.BC_UPC_E.Bool",
    "CBarcode.BC_CODABAR.Bool",    "CBarcode.BC_CODE93.Bool",     "CBarcode.BC_POSTNET.Bool",
    "CBarcode.BC_L2of5.Bool",      "CBarcode.BC_PDF417.Bool",     "CBarcode.BC_QRCODE.Bool",
    "CBarcode.BC_PatchCode1.Bool", "CBarcode.BC_PatchCode2.Bool", "CBarcode.BC_PatchCode3.Bool",
    "CBarcode.BC_PatchCode4.Bool", "CBarcode.BC_PatchCodeT.Bool", "CBarcode.BC_PatchCode6.Bool",
};

constexpr int kFirstPatchCode = 12;

}  // namespace

barcode_settings_type CBarcode_LoadSettings(const SettingsStore& store, Bag bag) {
  const bool all_patch_codes = switch_is_on(store, bag, "CBarcode.BC_PatchCodeAll.Bool");
  barcode_settings_type settings;
  for (int type = 0; type < kBarcodeTypeCount; ++type) {
    if ((all_patch_codes && type >= kFirstPatchCode) ||
        switch_is_on(store, bag, kSymbologyKeys[type])) {
      settings.symbology_mask |= 1u << type;
    }
  }
  return settings;
}

}  // namespace eqpx
