// Sharpens a gray or colour page in place.

#include "engine/imaging/filter/smooth.h"
#include "engine/modules/module_steps.h"
#include "engine/records/settings/enable_rules.h"

namespace eqpx {

Status CSharpen_ProcessProc(const ModuleContext& context) {
  SettingsStore& store = context.store;
  const Bag bag = context.results();
  if (!switch_is_on(store, bag, "CSharpen.Enable")) return Status::kOk;
  Image* page = module_get_image(context);
  if (!page || page->is_bitonal()) return Status::kOk;
  EQPX_TRY(sharpen_image(*page, store.get_int(bag, "CSharpen.Slider_Pos.Int").value_or(1)));
  store.set_int(bag, "CSharpen.Done.Bool", 1);
  return Status::kOk;
}

}  // namespace eqpx
