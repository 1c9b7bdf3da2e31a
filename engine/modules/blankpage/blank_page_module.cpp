// Tells each side of the page whether it is blank. Both sides of a sheet are tested together, in
// the front's step, so that the print of one showing through the other can be recognised.

#include "engine/modules/blankpage/blank_tests.h"
#include "engine/modules/module_steps.h"
#include "engine/records/results/stored_lists.h"
#include "engine/records/results/stored_page_result.h"

namespace eqpx {
namespace {

constexpr std::string_view kDoneKey = "CBlkPage.Processing_Done.Bool";

struct TestedSide {
  blank_page_settings_type settings;
  punch_hole_list_type holes;
  BlankSide side;
};

Status load_side(const PendingSide& pending, TestedSide& tested) {
  const ModuleContext& context = pending.context;
  const page_detect_result_type page =
      CSkwDet_LoadResults(context.store, context.settings(), pending.image.format());
  EQPX_TRY(CBlkPage_LoadSettings(context.store, context.store.current_results_bag(),
                                 page.background.is_black, tested.settings));
  tested.holes = CHoleDet_LoadResults(context.store, context.settings());
  tested.side = {.image = pending.image,
                 .corners = page.page_corners,
                 .scanner_median = page.background.median,
                 .holes = tested.holes.holes,
                 .settings = &tested.settings};
  return Status::kOk;
}

// The report and colour detection read it.
void CBlkPage_StoreVerdict(SettingsStore& store, Bag bag, bool blank) {
  store.set_int(bag, "QPX.Blank.Page.Is.Blank", blank ? 1 : 0);
}

}  // namespace

Status CBlkPage_ProcessProc(const ModuleContext& context) {
  bool enabled = false;
  EQPX_TRY(CBlkPage_IsEnabled(context.store, context.results(), enabled));
  if (!enabled) return Status::kOk;
  const Vector<PendingSide> pending = pending_sides(context, kDoneKey);
  if (pending.empty()) return Status::kOk;

  Vector<TestedSide> tested(pending.size());
  for (size_t i = 0; i < pending.size(); ++i) EQPX_TRY(load_side(pending[i], tested[i]));
  // The front is always the first of a sheet's sides.
  const size_t front = pending.size() == 2 && pending[0].context.side == PageSide::kBack ? 1 : 0;
  BlankSide* back = pending.size() == 2 ? &tested[1 - front].side : nullptr;
  EQPX_TRY(detect_blank_pages(tested[front].side, back));

  for (size_t i = 0; i < pending.size(); ++i) {
    CBlkPage_StoreVerdict(context.store, pending[i].context.settings(), tested[i].side.blank);
  }
  for (const PendingSide& side : pending)
    context.store.set_int(side.context.results(), kDoneKey, 1);
  return Status::kOk;
}

}  // namespace eqpx
