/*
 * Runs the search for lines from the page to the marked pixels. Vertical lines are found as
 * horizontal ones on a transposed copy, so the same routines serve both directions. Each direction
 * needs the other's runs to tell crossings and the other's candidates to tell connectors, so both
 * are prepared before either is searched. Every candidate is reported, kept or not; the mask built
 * afterwards decides which pixels are labelled or erased.
 */
#include "engine/text/graphic_lines/find_graphic_lines.h"

#include "engine/imaging/bitonal/morphology.h"
#include "engine/imaging/rotate/quarter_turn.h"
#include "engine/text/graphic_lines/broken_lines.h"
#include "engine/text/graphic_lines/line_candidates.h"
#include "engine/text/graphic_lines/line_segments.h"

namespace eqpx {
namespace {

using namespace graphiclines;

constexpr uint8_t kEitherDirection = 3;

// The page of one direction, thickened so that the steps of a slanted line overlap.
struct WorkingImage {
  // The runs belong to the thickened image, which is why the slenderness test takes the radius off
  // the thickness again.
  Image image;
  run_list_type runs;
};

Status prepare(ImageView page, const find_lines_settings_type& settings, WorkingImage& working) {
  working.image = image_create_copy(page);
  if (settings.thicken_rad > 0) clean_line_borders(page, working.image);
  return bitonal_find_regions(working.image, working.runs);
}

Candidates find_candidates(const WorkingImage& working, const WorkingImage& transposed,
                           const find_lines_settings_type& settings) {
  const int dpi = working.image.x_dpi();
  // At 300 dpi this is at most 60 - 12 = 48 pixels. Lines too short to be kept must get through
  // here, since they may turn out to be connectors.
  const int min_length = std::min(settings.min_line_length, dpi / 5 - dpi / 25);
  const Crossings crossings(transposed.runs, settings.max_line_thickness, settings.thicken_rad);
  const auto segments = extract_line_segments(working.image, working.runs, crossings, settings);
  return build_line_candidates(segments, crossings, min_length, settings);
}

Status find_lines(const find_lines_settings_type& settings, RuledLines& rows, RuledLines& columns) {
  WorkingImage upright;
  WorkingImage sideways;
  EQPX_TRY(prepare(rows.page, settings, upright));
  EQPX_TRY(prepare(columns.page, settings, sideways));
  rows.candidates = find_candidates(upright, sideways, settings);
  columns.candidates = find_candidates(sideways, upright, settings);
  // The two calls could change places: long lines are judged by their width, not by the keep flag
  // that the other call may set.
  flag_line_connectors(rows.candidates, settings.min_line_length, columns.candidates);
  flag_line_connectors(columns.candidates, settings.min_line_length, rows.candidates);
  return Status::kOk;
}

Status make_mask(const RuledLines& rows, const RuledLines& columns,
                 const find_lines_settings_type& settings, Image& image) {
  const ImageFormat format = rows.page.format();
  image = make_image(format, kBlack);
  const auto mask_for = [&](const RuledLines* lines) { return LineMask(image, lines->direction); };
  // The setting is meant for 300 dpi, so 6 becomes 3 at 150 dpi.
  const int fringe = truncate(1.0 * format.x_dpi * settings.fringe_thickness / 300);
  for (const RuledLines* lines : {&rows, &columns}) {
    draw_kept_lines(*lines, mask_for(lines));
    add_line_fringe(*lines, fringe, mask_for(lines));
  }
  // Stitching waits until both directions are drawn, so that the ink of a crossing line is not
  // mistaken for a stroke of text.
  if (settings.stitch_lines) {
    for (const RuledLines* lines : {&rows, &columns}) stitch_crossings(*lines, mask_for(lines));
  }
  EQPX_TRY(complete_broken_lines(rows, columns.candidates, format, settings, mask_for(&rows)));
  return complete_broken_lines(columns, rows.candidates, format, settings, mask_for(&columns));
}

bool fit_page(const GraphicLineMarks& marks, ImageView page) {
  return is_absent_or_like(marks.erase_from, page, 1) &&
         is_absent_or_like(marks.index_image, page, 8);
}

}  // namespace

Status find_graphic_lines(ImageView page, const find_lines_settings_type& settings,
                          graphic_line_list_type& list, const GraphicLineMarks& marks) {
  // Either bit starts the search in both directions; with neither, the list stays as it was.
  if (!(settings.direction & kEitherDirection)) return Status::kOk;
  // The candidate test divides by `aspect_thr`, so 0 has to be turned away here.
  if (!page.is_bitonal() || !fit_page(marks, page) || settings.aspect_thr == 0) {
    return return_error(Status::kImageParam);
  }
  Image transposed;
  EQPX_TRY(transpose_image(page, transposed));
  RuledLines rows{Axis::kHorizontal, page};
  RuledLines columns{Axis::kVertical, transposed};
  EQPX_TRY(find_lines(settings, rows, columns));

  // Cleared only now, so a failure in the search leaves the old list intact.
  list.lines.clear();
  for (const auto& line : rows.candidates)
    list.lines.push_back({corners_of(line.box), line.thickness});
  for (const auto& line : columns.candidates) {
    list.lines.push_back({corners_of(line.box.transposed()), line.thickness});
  }
  if (list.lines.empty()) return Status::kOk;

  Image mask;
  run_list_type line_pixels;
  EQPX_TRY(make_mask(rows, columns, settings, mask));
  EQPX_TRY(bitonal_find_regions(mask, line_pixels, RunColor::kWhite));
  if (!marks.index_image.empty()) {
    image_paint_runs(marks.index_image, line_pixels.runs, Rgb::gray(marks.label));
  }
  // Erasing comes last because `erase_from` may be the page that the steps above still read.
  if (!marks.erase_from.empty() && settings.remove_lines) {
    bitonal_set_runs(marks.erase_from, line_pixels.runs);
  }
  return Status::kOk;
}

}  // namespace eqpx
