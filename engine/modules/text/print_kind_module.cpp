// Adds a side's hand-print lines to its text lines, and marks their strokes in its index image.

#include "engine/modules/framework/index_image.h"
#include "engine/modules/module_steps.h"
#include "engine/records/results/stored_lists.h"
#include "engine/records/settings/enable_rules.h"
#include "engine/text/print_kind/detect_mp_hp.h"

namespace eqpx {

Status CDetectMpHp_ProcessProc(const ModuleContext& context) {
  SettingsStore& store = context.store;
  const Bag bag = context.results();
  if (!CDetectMpHp_IsEnabled(store, bag)) return Status::kOk;
  mphp_settings_type settings;
  EQPX_TRY(CDetectMpHp_LoadSettings(&store, bag, settings));
  const Image* page = get_binarized_image(context);
  if (!page || !page->is_bitonal()) return Status::kOk;

  Image& index = get_index_image(context, *page);
  const PrintKindMarks marks{.index_image = index,
                             .hand_print_label = index_mark::kHandPrint,
                             .signature_label = index_mark::kSignature};
  text_line_list_type list = CFindText_LoadResults(store, bag);
  EQPX_TRY(detect_mp_hp(make_work_copy(*page, index, Marked::kAllButText), settings, list, marks));
  CFindText_SaveResults(store, bag, std::move(list));
  return Status::kOk;
}

}  // namespace eqpx
