/*
 * Separates hand print from machine print on a page and reports it as a percentage, as text lines
 * and as painted masks. Connected regions become components, which are first judged alone, then
 * linked to their neighbours and relabelled. The final codes feed the percentage and the grouping
 * into lines, where signatures are looked for if the settings ask for them. Painting comes last
 * because it needs both the codes and the signature flags.
 */
#include "engine/text/print_kind/detect_mp_hp.h"

#include "engine/imaging/bitonal/regions.h"
#include "engine/text/print_kind/classification.h"
#include "engine/text/print_kind/hand_print_groups.h"
#include "engine/text/print_kind/neighbours.h"
#include "engine/text/print_kind/relabelling.h"
#include "engine/text/print_kind/signatures.h"

namespace eqpx {
namespace {

using namespace printkind;

constexpr int kSignatureScore = 100;

bool fit_page(const PrintKindMarks& marks, ImageView page) {
  return is_absent_or_like(marks.signature_mask, page, 1) &&
         is_absent_or_like(marks.hand_print_mask, page, 1) &&
         is_absent_or_like(marks.machine_print_mask, page, 1) &&
         is_absent_or_like(marks.index_image, page, 8);
}

Status find_regions_of_interest(ImageView page, const Rect& percent, region_list_type& regions) {
  const auto place = [](int share, int extent) {
    // The clamp turns 100 percent into the last pixel: on a width of 2000 it gives 1999, not 2000.
    // The extent must be at least 1, which the check for an empty page ensures.
    return static_cast<int>(std::clamp<int64_t>(int64_t{share} * extent / 100, 0, extent - 1));
  };
  const Rect area{place(percent.left, page.width()), place(percent.top, page.height()),
                  place(percent.right, page.width()), place(percent.bottom, page.height())};
  run_list_type runs;
  EQPX_TRY(bitonal_find_regions_in_rect(page, area, runs));
  regions = build_region_list(runs);
  return Status::kOk;
}

// Small components follow their neighbours, unless there are so many that they must be noise.
PrintComponents make_components(const region_list_type& regions,
                                const mphp_settings_type& settings) {
  // The same limit makes classification leave a component unclassified, so small ones that are
  // kept have no verdict of their own when the neighbours are consulted.
  const auto is_small = [&](const region_type& r) { return r.pixel_count < settings.min_pixels; };
  const bool noisy =
      std::ranges::count_if(regions, is_small) >= settings.ignore_small_comps_threshold;
  PrintComponents components;
  for (const region_type& region : regions) {
    // Components point into `regions`, so that list must outlive them and must not be changed
    // meanwhile.
    if (!noisy || !is_small(region)) components.push_back({&region});
  }
  return components;
}

// Weighs components by their black or white pixels rather than counting them: 300 hand pixels
// among 1200 of print give 25. The fraction is dropped, and a page without print gives 0.
int hand_print_percent(const PrintComponents& components) {
  int64_t hand = 0;
  int64_t print = 0;
  for (const print_component_type& component : components) {
    if (is_print(component.code)) print += component.region->pixel_count;
    if (component.code == PrintCode::kHand) hand += component.region->pixel_count;
  }
  return print > 0 ? static_cast<int>(hand * 100 / print) : 0;
}

text_line_type make_hand_print_line(const Rect& box, bool signature) {
  text_line_type line;
  line.corners = corners_of(box);
  line.direction = LineDirection::kHorizontal;
  line.kind = LineKind::kHandPrint;
  // Neither stroke width nor character height is measured for these lines, so both are set to -1.
  line.stroke_width = -1;
  line.char_height = -1;
  line.signature_score = signature ? kSignatureScore : 0;
  return line;
}

Status build_hand_print_lines(ImageView page, const mphp_settings_type& settings,
                              bool mark_all_signature_parts, PrintComponents& components,
                              text_line_list_type& list) {
  const SignatureSearch search{page.format(), settings.max_transitions_complex,
                               mark_all_signature_parts};
  // Runs before the grouping, on the whole page; the search in each group follows below.
  if (settings.detect_signatures) mark_signature_components(search, components);
  // Gathered apart from the list, so a failed signature search adds no lines to it.
  Vector<text_line_type> lines;
  for (const HandPrintGroup& group : group_hand_print(page.x_dpi(), settings, components)) {
    bool signature = false;
    if (settings.detect_signatures) EQPX_TRY(find_signature(search, group, components, signature));
    lines.push_back(make_hand_print_line(group.box, signature));
  }
  list.lines.insert(list.lines.end(), lines.begin(), lines.end());
  // Lines and the flag are added to what the list already holds; finding no hand print does not
  // reset `done`.
  list.done |= !lines.empty();
  return Status::kOk;
}

void paint_print_masks(const PrintComponents& components, const PrintKindMarks& marks) {
  for (MutableImageView mask :
       {marks.signature_mask, marks.hand_print_mask, marks.machine_print_mask}) {
    // The index image is not wiped like the masks: outside the painted components it keeps its
    // contents.
    if (!mask.empty()) image_fill_bytes(mask, kWhite);
  }
  for (const print_component_type& component : components) {
    const auto paint = [&](MutableImageView image, uint8_t level) {
      // Each image is optional, and an absent one is skipped.
      if (!image.empty()) image_paint_runs(image, component.region->runs, Rgb::gray(level));
    };
    if (component.code == PrintCode::kMachine) paint(marks.machine_print_mask, kBlack);
    // Components that are neither machine nor hand print appear in no mask, and machine print gets
    // no label in the index image.
    if (component.code != PrintCode::kHand) continue;
    paint(component.signature ? marks.signature_mask : marks.hand_print_mask, kBlack);
    paint(marks.index_image, component.signature ? marks.signature_label : marks.hand_print_label);
  }
}

}  // namespace

Status detect_mp_hp(ImageView page, const mphp_settings_type& settings, text_line_list_type& list,
                    const PrintKindMarks& marks) {
  // Checked before anything is written, so a mismatch leaves both the list and the marks as they
  // were.
  if (page.empty() || !fit_page(marks, page)) return return_error(Status::kImageParam);
  region_list_type regions;
  EQPX_TRY(find_regions_of_interest(page, settings.region_of_interest_perc, regions));
  PrintComponents components = make_components(regions, settings);
  classify_print_components(page, settings, components);
  find_component_neighbours(page.bounds(), components);
  relabel_print_components(page.x_dpi(), components);
  // Taken after relabelling, so components that took their code from neighbours count too.
  list.hand_print_percent = hand_print_percent(components);

  // Asking for a signature mask is what turns on the marking of all signature parts.
  EQPX_TRY(build_hand_print_lines(page, settings, !marks.signature_mask.empty(), components, list));
  paint_print_masks(components, marks);
  // Reached only if no step failed, whereas the percentage above may already be set when a later
  // step fails.
  list.print_kind_done = true;
  return Status::kOk;
}

}  // namespace eqpx
