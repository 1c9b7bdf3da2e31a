/*
 * Gathers what deskew correction and the scanner-background check need from the store.
 * CSkwCorr_LoadSettings derives the resampling method from the angle and reads gamma table,
 * resolution and fill colour through helpers, then takes the plain switches from a table.
 * CSBkgDet_LoadSettings starts with its table, because the contour switch it loads is then
 * narrowed by a second key. Both obtain the gamma table from the same helper.
 */
#include "engine/records/settings/deskew_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/records/settings/enable_rules.h"
#include "engine/records/settings/stored_value.h"

namespace eqpx {
namespace {

using Deskew = deskew_settings_type;
using Background = scanner_bkg_settings_type;

// None of these rows touches the four members that CSkwCorr_LoadSettings sets before it applies
// the table.
constexpr Setting<Deskew> kDeskewKeys[] = {
    {"CSkwCor.Do_Fast_Rotation.Bool", &Deskew::do_fast_rotation, false},
    {"CSBkgFil.Enable", &Deskew::fill_outside_page, false},
    {"auto_crop", &Deskew::auto_crop, false, {.scope = Scope::kDefaults}},
    {"CSkwCor.Fill_Color_Scanner_Bkg.Bool", &Deskew::fill_color_scanner_bkg, true},
};

constexpr Setting<Background> kBackgroundKeys[] = {
    {"CSBkgDet.Protect_Pictures.Bool", &Background::protect_pictures, false},
    {"CSBkgDet.Do_Contour.Bool", &Background::do_contour, false},
    {"CSBkgDet.Scanner_Bkg_Diff.Int", &Background::scanner_bkg_diff, 32},
    {"CSBkgDet.Scanner_Bkg_Fill_Dist.Int", &Background::scanner_bkg_fill_dist, 8},
    {"CSBkgDet.Scanner_Bkg_Picture_Reject_Coe.Int", &Background::picture_reject_coe, 225},
};

// The method that is good enough below an angle, which is given in hundredths of a degree.
struct MethodLimit {
  std::string_view key;
  int default_hundredths;
  ResampleMethod method;
};

// The limits must rise from row to row, since the first match wins; with the bilinear row in
// front, the cheaper methods would not be reached at the default limits.
constexpr MethodLimit kMethodLimits[] = {
    {"Deskew.ResampleMethod.AngleThreshold.Passthrough", 1, ResampleMethod::kCropOnly},
    {"Deskew.ResampleMethod.AngleThreshold.NearestNeighbor", 40, ResampleMethod::kNearestNeighbor},
    {"Deskew.ResampleMethod.AngleThreshold.Bilinear", 1500, ResampleMethod::kBilinear},
};

ResampleMethod choose_method(const SettingsStore& store, Bag bag, double angle) {
  const double size = std::abs(angle);
  for (const MethodLimit& row : kMethodLimits) {
    const double limit = store.get_int(bag, row.key).value_or(row.default_hundredths) / 100.0;
    // Both ends of the half turn count as small. With the defaults, 0.2, -0.2 and 179.8 degrees
    // take the nearest neighbour, as 179.8 > 180 - 0.4, while exactly 0.4 goes on to bilinear.
    if (size < limit || size > 180 - limit) return row.method;
  }
  // Reached only by angles outside each limit, such as 20 degrees by default.
  ResampleMethod configured = ResampleMethod::kBilinear;
  read_stored(store, bag, "SkewCorrection.Resample_Method", configured);
  return configured;
}

int target_dpi(const SettingsStore& store, Bag bag) {
  constexpr int kDefaultDpi = 300;
  if (!switch_is_on(store, bag, "CSkewDetect.do_scale_to_dpi.Bool")) return 0;
  const bool bitonal = output_color_format(store, bag) == ColorFormat::kBitonal;
  const std::string_view key =
      bitonal ? "CSkewDetect.scaled_bw_image_dpi.Int" : "CSkewDetect.scaled_cg_image_dpi.Int";
  return store.get_int(bag, key).value_or(kDefaultDpi);
}

// A table that is too short is ignored, and one that is too long is cut.
std::optional<GammaTable> load_gamma(const SettingsStore& store, Bag bag) {
  GammaTable table;
  const auto stored = store.get_buffer(bag, "Gamma.lut");
  // The size check must precede the copy, which reads 256 bytes from the stored buffer.
  if (!stored || stored->size() < table.size()) return std::nullopt;
  std::copy_n(stored->begin(), table.size(), table.begin());
  return table;
}

}  // namespace

Rgb load_fill_color(const SettingsStore& store, Bag bag) {
  constexpr Keys<3> kKeys = {"CSkwCor.Fill_Color_Red.Byte", "CSkwCor.Fill_Color_Green.Byte",
                             "CSkwCor.Fill_Color_Blue.Byte"};
  Rgb color;
  read_stored(store, bag, kKeys, color);
  return color;
}

Status CSkwCorr_LoadSettings(const SettingsStore& store, Bag bag, double angle, Deskew& settings) {
  settings.resample_method = choose_method(store, bag, angle);
  settings.gamma_lut = load_gamma(store, bag);
  settings.target_dpi = target_dpi(store, bag);
  settings.fill_color = load_fill_color(store, bag);
  return load_settings(&store, bag, kDeskewKeys, settings);
}

Status CSBkgDet_LoadSettings(const SettingsStore& store, Bag bag, Background& settings) {
  EQPX_TRY(load_settings(&store, bag, kBackgroundKeys, settings));
  // A contour needs both switches; the one in the table alone does not turn it on.
  settings.do_contour = settings.do_contour && flag_is_set(store, bag, "EdgeCleanup.enable");
  settings.gamma = load_gamma(store, bag);
  return Status::kOk;
}

}  // namespace eqpx
