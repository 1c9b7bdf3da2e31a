// Finds which way each side's text stands, and passes the levels at which it binarised the side on
// to the binarisation module.

#include "engine/binarize/binarize.h"
#include "engine/modules/geometry/rotation.h"
#include "engine/modules/module_steps.h"
#include "engine/records/results/stored_page_result.h"
#include "engine/records/settings/enable_rules.h"
#include "engine/text/orientation/text_orientation.h"

namespace eqpx {
namespace {

struct EdgeKeys {
  int binarize_result_type::*level;
  std::string_view plain;
  std::string_view enhanced;
};

constexpr EdgeKeys kEdgeKeys[] = {
    {&binarize_result_type::gray_edge, "edge_threshold", "edge_threshold_enhanced"},
    {&binarize_result_type::blue_edge, "edge_threshold_blue", "edge_threshold_enhanced_blue"},
    {&binarize_result_type::green_edge, "edge_threshold_green", "edge_threshold_enhanced_green"},
    {&binarize_result_type::red_edge, "edge_threshold_red", "edge_threshold_enhanced_red"},
};

struct SideReading {
  BinarizerSettings settings;
  tetragon_type outline{};
  Image bitonal;
  binarize_result_type levels;
  TextOrientation orientation;

  OrientationInput input() const { return {bitonal, outline, settings.orientation}; }
};

Status binarize_side(const PendingSide& side, SideReading& reading) {
  const ModuleContext& context = side.context;
  EQPX_TRY(load_binarizer_settings(&context.store, context.results(), reading.settings));
  reading.outline =
      CSkwDet_LoadResults(context.store, context.results(), side.image.format()).page_corners;
  BinarizeHints hints;
  if (const Image* mask = module_get_image(context, kScannerMaskImage)) hints.scanner_mask = *mask;
  return binarize_image(side.image, reading.outline, reading.settings, reading.bitonal, hints,
                        &reading.levels);
}

void CAOrient_StoreResults(const ModuleContext& context, const TextOrientation& orientation) {
  const bool front = context.side == PageSide::kFront;
  context.store.set_int(
      Bag::kDefaults,
      front ? "AutoOrientation.Confidence.Front" : "AutoOrientation.Confidence.Back",
      orientation.confidence);
  context.store.set_int(Bag::kDefaults, found_orientation_key(context.side),
                        static_cast<int>(orientation.direction));
  context.store.set_int(context.results(), kOrientationDoneKey, 1);
}

void hand_levels_on(const ModuleContext& context, const binarize_result_type& levels) {
  SettingsStore& store = context.store;
  store.set_int(context.results(), "global_threshold", 255 - levels.threshold);
  for (const EdgeKeys& keys : kEdgeKeys) {
    store.set_int(context.results(), keys.plain, levels.*keys.level);
    store.set_int(context.results(), keys.enhanced, levels.*keys.level);
  }
  store.set_int(Bag::kDefaults, "intelligent_contrast_enabled", 0);
  store.set_int(Bag::kDefaults, "intelligent_brightness_enabled", 0);
  store.set_int(context.results(), "CBinarize.Manual_Contrast_Smoothing.Bool", 1);
}

}  // namespace

Status CAOrient_ProcessProc(const ModuleContext& context) {
  if (!CAOrient_IsEnabled(context.store, context.results())) return Status::kOk;
  const Vector<PendingSide> sides = pending_sides(context, kOrientationDoneKey);
  if (sides.empty()) return Status::kOk;

  Vector<SideReading> readings(sides.size());
  for (size_t i = 0; i < sides.size(); ++i) EQPX_TRY(binarize_side(sides[i], readings[i]));
  SideReading& first = readings.front();
  SideReading& last = readings.back();
  EQPX_TRY(sides.size() == 1 ? detect_side_orientation(first.input(), first.orientation)
                             : detect_text_orientation(first.input(), last.input(),
                                                       first.orientation, last.orientation));
  for (size_t i = 0; i < sides.size(); ++i) {
    CAOrient_StoreResults(sides[i].context, readings[i].orientation);
    hand_levels_on(sides[i].context, readings[i].levels);
  }
  return Status::kOk;
}

}  // namespace eqpx
