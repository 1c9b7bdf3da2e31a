// Reads the text lines that have been found on a side.

#include "engine/modules/framework/index_image.h"
#include "engine/modules/module_steps.h"
#include "engine/records/network_slots.h"
#include "engine/records/results/stored_lists.h"
#include "engine/records/results/stored_page_result.h"
#include "engine/records/settings/enable_rules.h"
#include "engine/records/settings/text_settings.h"
#include "engine/text/lines/roi_filter.h"
#include "engine/text/recognition/recognize_text.h"

namespace eqpx {
namespace {

// Every line is read as ordinary print, whatever font the settings name.
void prepare_for_recognition(text_line_type& line) {
  line.net_index = char_slot::kGeneric;
  line.space_gap_percent = 40;
  line.space_cut_percent = 1000;
  line.blank_dist_coe = 1;
  line.stroke_width = 1;
  line.context_rules_flag = line.partner_rule_flag = 0;
  line.diacritic_list.clear();
  line.accent_letters.clear();
}

}  // namespace

Status CRecText_ProcessProc(const ModuleContext& context) {
  SettingsStore& store = context.store;
  const Bag bag = context.results();
  if (!CRecText_IsEnabled(store, bag)) return Status::kOk;
  rec_text_settings_type settings;
  EQPX_TRY(CRecText_LoadSettings(&store, bag, settings));
  if (!settings.do_recognition_mp && !settings.do_recognition_hp) return Status::kOk;
  text_line_list_type list = CFindText_LoadResults(store, bag);
  if (list.lines.empty()) return Status::kOk;
  const Image* source =
      settings.use_multithreshold ? get_unbinarized_image(context) : get_binarized_image(context);
  if (!source) return return_error(Status::kImageParam);

  const Image& index = get_index_image(context, *source);
  Image cleared;
  if (source->is_bitonal()) {
    source = &(cleared = make_work_copy(*source, index, Marked::kBarcodesAndLines));
  }
  for (text_line_type& line : list.lines) prepare_for_recognition(line);
  EQPX_TRY(recognize_text_lines(list, *source, settings));
  if (const auto roi = load_snippet_roi(store, bag)) {
    filter_text_lines_by_roi(RoiFilter::kTrimWords, *roi, list);
  }
  CFindText_SaveResults(store, bag, std::move(list));
  return Status::kOk;
}

}  // namespace eqpx
