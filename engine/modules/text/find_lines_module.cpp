// Finds a side's graphic lines, marks them in its index image and, on request, erases them.

#include "engine/modules/framework/index_image.h"
#include "engine/modules/module_steps.h"
#include "engine/records/results/stored_lists.h"
#include "engine/records/settings/enable_rules.h"
#include "engine/text/graphic_lines/find_graphic_lines.h"

namespace eqpx {

Status CFindLines_ProcessProc(const ModuleContext& context) {
  if (CFindLines_IsEnabled(context.store, context.results()) != 1) return Status::kOk;
  Image* page = get_binarized_image(context);
  if (!page) return Status::kOk;
  find_lines_settings_type settings;
  EQPX_TRY(CFindLines_LoadSettings(&context.store, context.results(), page->x_dpi(), settings));
  if (!page->is_bitonal()) return Status::kOk;

  Image& index = get_index_image(context, *page);
  graphic_line_list_type list;
  EQPX_TRY(find_graphic_lines(make_work_copy(*page, index, Marked::kBarcodes), settings, list,
                              {*page, index, index_mark::kGraphicLine}));
  CFindLines_SaveResults(context.store, context.results(), std::move(list));
  return Status::kOk;
}

}  // namespace eqpx
