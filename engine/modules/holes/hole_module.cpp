// Finds the punch holes of each side and leaves one list for each in its settings bag. Both sides
// of a sheet are done in the front's step. No image is changed.

#include "engine/modules/holes/hole_search.h"
#include "engine/modules/module_steps.h"
#include "engine/records/results/stored_lists.h"
#include "engine/records/results/stored_page_result.h"

namespace eqpx {

Status CHoleDet_ProcessProc(const ModuleContext& context) {
  constexpr std::string_view kDoneKey = "CHoleDet.Processing_Done.Bool";
  bool enabled = false;
  EQPX_TRY(CHoleDet_IsEnabled(context.store, context.results(), enabled));
  if (!enabled) return Status::kOk;
  const Vector<PendingSide> pending = pending_sides(context, kDoneKey);

  Vector<punch_hole_list_type> lists(pending.size());
  for (size_t i = 0; i < pending.size(); ++i) {
    const ModuleContext& side = pending[i].context;
    punch_hole_settings_type settings;
    EQPX_TRY(CHoleDet_LoadSettings(side.store, side.results(), settings));
    const page_detect_result_type page =
        CSkwDet_LoadResults(side.store, side.settings(), pending[i].image.format());
    EQPX_TRY(detect_holes_on_image(pending[i].image, page.page_corners, settings, page.background,
                                   lists[i]));
  }
  for (size_t i = 0; i < pending.size(); ++i) {
    const ModuleContext& side = pending[i].context;
    CHoleDet_SaveResults(side.store, side.settings(), std::move(lists[i]));
    side.store.set_int(side.results(), kDoneKey, 1);
  }
  return Status::kOk;
}

}  // namespace eqpx
