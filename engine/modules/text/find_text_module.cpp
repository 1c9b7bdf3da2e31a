// Finds a side's lines of machine print, and marks their characters in its index image.

#include <optional>

#include "engine/modules/framework/index_image.h"
#include "engine/modules/module_steps.h"
#include "engine/records/results/stored_lists.h"
#include "engine/records/results/stored_page_result.h"
#include "engine/records/settings/enable_rules.h"
#include "engine/records/settings/zone_settings.h"
#include "engine/text/lines/blank_out_zones.h"
#include "engine/text/lines/find_text_lines.h"
#include "engine/text/lines/roi_filter.h"

namespace eqpx {

Status CFindText_ProcessProc(const ModuleContext& context) {
  SettingsStore& store = context.store;
  const Bag bag = context.results();
  if (!CFindText_IsEnabled(store, bag)) return Status::kOk;
  find_text_settings_type settings;
  EQPX_TRY(CFindText_LoadSettings(&store, bag, settings));
  std::optional<zone_extract_settings_type> zones;
  if (settings.use_field_stats) EQPX_TRY(CZoneExtract_LoadSettings(store, bag, zones.emplace()));
  const Image* source = settings.use_ocr_guided_detection ? get_unbinarized_image(context)
                                                          : get_binarized_image(context);
  if (!source) return return_error(Status::kImageParam);

  Image& index = get_index_image(context, *source);
  Image cleared;
  if (source->is_bitonal()) {
    source = &(cleared = make_work_copy(*source, index, Marked::kBarcodesAndLines));
    apply_blank_out_zones(cleared, settings.blank_out_zones);
  }
  text_line_list_type list = CFindText_LoadResults(store, bag);
  const TextMarks marks{nullptr, index, index_mark::kCharacter, index_mark::kCharacter};
  EQPX_TRY(find_text_lines(*source, settings, list, marks, zones ? &*zones : nullptr));
  if (const auto roi = load_snippet_roi(store, bag)) {
    filter_text_lines_by_roi(RoiFilter::kDropLines, *roi, list);
  }
  CFindText_SaveResults(store, bag, std::move(list));
  return Status::kOk;
}

}  // namespace eqpx
