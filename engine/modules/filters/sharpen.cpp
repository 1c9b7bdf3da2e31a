// Sharpens a gray or colour page in place.

#include "engine/imaging/filter/smooth.h"
#include "engine/modules/module_steps.h"
#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

bool CSharpen_IsEnabled(const SettingsStore& store, Bag bag) {
  return switch_is_on(store, bag, "CSharpen.Enable");
}

// The strength of the sharpening.
int CSharpen_LoadSettings(const SettingsStore& store, Bag bag) {
  return store.get_int(bag, "CSharpen.Slider_Pos.Int").value_or(1);
}

}  // namespace

Status CSharpen_ProcessProc(const ModuleContext& context) {
  SettingsStore& store = context.store;
  const Bag bag = context.results();
  if (!CSharpen_IsEnabled(store, bag)) return Status::kOk;
  Image* page = module_get_image(context);
  if (!page || page->is_bitonal()) return Status::kOk;
  EQPX_TRY(sharpen_image(*page, CSharpen_LoadSettings(store, bag)));
  store.set_int(bag, "CSharpen.Done.Bool", 1);
  return Status::kOk;
}

}  // namespace eqpx
