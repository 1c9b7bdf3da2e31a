/*
 * Loads the target size of the final image and, when no pixel size is stored, derives one from the
 * document's size in inches. The derived values are saved in the defaults bag, so the next load
 * finds them there and returns early, whatever resolution it is passed.
 */
#include "engine/records/settings/final_image_settings.h"

#include "engine/core/settings_table.h"

namespace eqpx {
namespace {

using Settings = final_image_settings_type;

constexpr Setting<Settings> kKeys[] = {
    {"CFinalImg.final_image_smaller_pixel_dim.Int", &Settings::smaller_pixel_dim, 0},
    {"CFinalImg.final_image_larger_pixel_dim.Int", &Settings::larger_pixel_dim, 0},
    {"CFinalImg.final_image_dpi.Int", &Settings::dpi, 0},
    {"CFinalImg.NearestNeighborScaleThreshold.Double", &Settings::nearest_neighbor_scale_threshold,
     0.01},
};

}  // namespace

Status CFinalImg_LoadSettings(SettingsStore& store, int image_dpi, Settings& settings) {
  EQPX_TRY(load_settings(&store, Bag::kDefaults, kKeys, settings));
  if (settings.smaller_pixel_dim != 0 || settings.larger_pixel_dim != 0) return Status::kOk;

  const auto inches = [&](std::string_view key) {
    return store.get_double(Bag::kDefaults, key).value_or(0);
  };
  const double smaller = inches("CSkewDetect.document_smaller_dim.double");
  const double larger = inches("CSkewDetect.document_larger_dim.double");
  if (smaller > 0 || larger > 0) {
    // A stored resolution wins over the image's own.
    if (settings.dpi == 0) settings.dpi = image_dpi;
    // At 200 dpi, 8.5 inches become 1700 pixels; a side without a size stays 0.
    if (smaller > 0) settings.smaller_pixel_dim = round_half_up(smaller * settings.dpi);
    if (larger > 0) settings.larger_pixel_dim = round_half_up(larger * settings.dpi);
    save_settings(store, Bag::kDefaults, kKeys, settings);
  }
  return Status::kOk;
}

}  // namespace eqpx
