// Cuts a border off the page: fixed distances from its edges after an automatic crop, and a
// rectangle that the caller gives.

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/core/bits.h"
#include "engine/modules/geometry/rotation.h"
#include "engine/modules/module_steps.h"
#include "engine/records/results/side_results.h"
#include "engine/records/settings/enable_rules.h"
#include "engine/records/settings/stored_value.h"

namespace eqpx {
namespace {

constexpr int kMinCropSize = 24;  // Pixels.
constexpr int kDistanceDpi = 200;
constexpr int kDefaultDistance = 8;
constexpr std::string_view kManualClipKey = "QPX.ManualClip.Enable";

constexpr Keys<4> kDistanceKeys = {"CBrdCrop.Crop_Dist_Left.Int", "CBrdCrop.Crop_Dist_Right.Int",
                                   "CBrdCrop.Crop_Dist_Top.Int", "CBrdCrop.Crop_Dist_Bottom.Int"};

enum class BadRegionAction : int { kKeepWhole = 0, kFail = 1, kClamp = 2 };

// The edges of a region, the right and bottom ones just outside it. Wide enough for any setting.
using Edges = PerSide<int64_t>;

struct border_crop_settings_type {
  PerSide<int> distance;         // Pixels.
  bool prorate_for_dpi = false;  // The distances hold at kDistanceDpi.
  std::optional<Edges> clip;
  BadRegionAction error_action = BadRegionAction::kKeepWhole;
};

bool edge_cleanup_enabled(const ModuleContext& context) {
  const SettingsStore& store = context.store;
  const Bag bag = context.results();
  const Image* page = store.find_image(bag, kPageImage);
  if (flag_is_set(store, bag, "tvxscsi_scanner_inuse") &&
      !flag_is_set(store, bag, "Edge.Cleanup.Color.Control") && page && !page->is_bitonal()) {
    return false;
  }
  return switch_is_on(store, bag, "auto_deskew") &&
         switch_is_on(store, Bag::kDefaults, "auto_deskew_edges", true) &&
         switch_is_on(store, bag, "auto_crop") && switch_is_on(store, bag, "EdgeCleanup.enable") &&
         !flag_is_set(store, bag, "TvxScsi.Edge.Cleanup.Complete");
}

// The distances name the sides of the page as it came in, unless a setting says otherwise.
PerSide<int> load_distances(const ModuleContext& context) {
  const SettingsStore& store = context.store;
  const Bag bag = context.results();
  const int all = store.get_int(bag, "CBrdCrop.Crop_Dist.Int").value_or(kDefaultDistance);
  PerSide<int> distance = {all, all, all, all};
  read_stored(store, bag, kDistanceKeys, distance);
  for (Side side : kAllSides) distance[side] = std::max(distance[side], 0);

  if (switch_is_on(store, bag, "CBrdCrop.Crop_Dist_Org_Sides.BOOL", true) &&
      CRotate_IsEnabled(store, bag)) {
    for (int turn = CRotate_LoadSettings(context, 0, 0) % 4; turn > 0; --turn) {
      distance = {distance.top, distance.bottom, distance.right, distance.left};
    }
  }
  return distance;
}

// An empty region if a value is missing.
Edges load_clip(const SettingsStore& store) {
  const auto left = store.get_int(Bag::kDefaults, "QPX.ManualClip.Left");
  const auto width = store.get_int(Bag::kDefaults, "QPX.ManualClip.Width");
  const auto top = store.get_int(Bag::kDefaults, "QPX.ManualClip.Top");
  const auto height = store.get_int(Bag::kDefaults, "QPX.ManualClip.Height");
  if (!left || !width || !top || !height) return {};
  return {*left, int64_t{*left} + *width, *top, int64_t{*top} + *height};
}

Status CBrdCrop_LoadSettings(const ModuleContext& context, border_crop_settings_type& settings) {
  const SettingsStore& store = context.store;
  if (edge_cleanup_enabled(context)) {
    settings.distance = load_distances(context);
    settings.prorate_for_dpi =
        switch_is_on(store, context.results(), "CBrdCrop.Crop_Dist_Prorate_for_DPI.BOOL");
  }
  if (switch_is_on(store, Bag::kDefaults, kManualClipKey)) settings.clip = load_clip(store);
  BadRegionAction& action = settings.error_action;
  read_stored(store, context.results(), "CBrdCrop.Border_Crop_Error_Action.Int", action);
  const bool known = action >= BadRegionAction::kKeepWhole && action <= BadRegionAction::kClamp;
  return known ? Status::kOk : Status::kBadSetting;
}

Edges requested_edges(ImageView image, const border_crop_settings_type& settings) {
  Edges inset;
  for (Side side : kAllSides) {
    inset[side] = settings.distance[side];
    if (settings.prorate_for_dpi) inset[side] = inset[side] * image.x_dpi() / kDistanceDpi;
  }
  if (inset.left + inset.right + kMinCropSize >= image.width() ||
      inset.top + inset.bottom + kMinCropSize >= image.height()) {
    inset = {};
  }
  if (!settings.clip) {
    return {inset.left, image.width() - inset.right, inset.top, image.height() - inset.bottom};
  }
  for (Side side : kAllSides) inset[side] += (*settings.clip)[side];
  return inset;
}

// The part of [first, end) inside an extent, or the whole extent if too little of it is.
Interval clamped(int64_t first, int64_t end, int extent) {
  first = std::max<int64_t>(first, 0);
  end = std::min<int64_t>(end, extent);
  if (end < first + kMinCropSize) return {0, extent - 1};
  return {static_cast<int>(first), static_cast<int>(end - 1)};
}

Status choose_region(ImageView image, const border_crop_settings_type& settings, Rect& region) {
  const Edges edges = requested_edges(image, settings);
  const bool good = edges.left >= 0 && edges.top >= 0 && edges.right <= image.width() &&
                    edges.bottom <= image.height() && edges.right >= edges.left + kMinCropSize &&
                    edges.bottom >= edges.top + kMinCropSize;
  region = image.bounds();
  if (good || settings.error_action == BadRegionAction::kClamp) {
    const Interval columns = clamped(edges.left, edges.right, image.width());
    const Interval rows = clamped(edges.top, edges.bottom, image.height());
    region = {columns.first, rows.first, columns.last, rows.last};
  }
  return good || settings.error_action != BadRegionAction::kFail ? Status::kOk
                                                                 : Status::kImageParam;
}

// Exact to the pixel in a 1-bit image too.
Status cut_out(Image& image, const Rect& region) {
  if (!image.is_bitonal()) return image_crop(image, region);
  Image part;
  EQPX_TRY(image_create(part, image.format().sized(region.width(), region.height()), kWhite));
  for (int y = 0; y < region.height(); ++y) {
    copy_bit_span(image.row(region.top + y), region.left, part.row(y), 0, region.width());
  }
  image = std::move(part);
  return Status::kOk;
}

// `region` receives the part that is kept.
Status border_crop_image(Image& image, const border_crop_settings_type& settings, Rect& region) {
  if (image.x_dpi() <= 0 || image.y_dpi() <= 0) return Status::kBadDpi;
  if (image.width() <= 0 || image.height() <= 0) return Status::kBadWidthHeight;
  if (image.stride() < image.row_bytes()) return Status::kBadLineWidth;
  EQPX_TRY(choose_region(image, settings, region));
  return region == image.bounds() ? Status::kOk : cut_out(image, region);
}

bool CBrdCrop_IsEnabled(const ModuleContext& context) {
  return switch_is_on(context.store, Bag::kDefaults, kManualClipKey) ||
         edge_cleanup_enabled(context);
}

}  // namespace

Status CBrdCrop_ProcessProc(const ModuleContext& context) {
  if (!CBrdCrop_IsEnabled(context)) return Status::kOk;
  border_crop_settings_type settings;
  EQPX_TRY(CBrdCrop_LoadSettings(context, settings));
  Image* page = module_get_image(context);
  if (!page) return Status::kOk;

  const ImageFormat whole = page->format();
  Rect region;
  EQPX_TRY(border_crop_image(*page, settings, region));
  if (page->format() == whole) return Status::kOk;

  if (region.left != 0 || region.top != 0) {
    SideResults results = load_all_results(context.store, context.side, whole);
    offset_all_results(results, -region.left, -region.top);
    save_all_results(context.store, context.side, page->format(), std::move(results));
  }
  for (const std::string_view name : kAlternateImages) {
    if (Image* image = module_get_image(context, name)) {
      EQPX_TRY(border_crop_image(*image, settings, region));
    }
  }
  return Status::kOk;
}

}  // namespace eqpx
