/*
 * Turns the candidate lines of the search into one outline, then into corners and boundary sides.
 * All four sides must be searched before the first lines, masks and candidates are read. If the
 * code line's print yields a scale, the sides are chosen with it as the ruler; otherwise the paper
 * decides, and the top and bottom are searched once more. The size is snapped first, passed along
 * by reference, and written to the info only at the end.
 */
#include "engine/codeline/sides/cheque_sides.h"

#include "engine/codeline/sides/cheque_search.h"
#include "engine/codeline/sides/front_sides.h"
#include "engine/codeline/sides/outward_walk.h"
#include "engine/codeline/sides/side_mask.h"
#include "numeric/distance.h"

namespace eqpx {
namespace sidesearch {
namespace {

// 0 when nothing of the size is known.
double resolution_of(const StraightenedTetragon& cheque, ChequeSize size) {
  // An unknown dimension counts as 0, so the other one decides. With both known the larger wins:
  // 1200 pixels over 6 inches give 200, 540 over 2.75 give 196, and the result is 200.
  return std::max(size.width > 0 ? cheque.width / size.width : 0,
                  size.height > 0 ? cheque.height / size.height : 0);
}

// Without a ruler: each side moves outward until the paper ends.
Status choose_by_paper(ImageView image, const ChequeSearch& search, Outline& outline) {
  const Outline& first = search.first_lines();
  const EdgeMasks masks = {search.mask(Side::kTop), search.mask(Side::kBottom), search.reduction()};
  // Top and bottom go first because the estimate for an unconfirmed left or right side reads them
  // from the outline.
  for (Side side : {Side::kTop, Side::kBottom, Side::kLeft, Side::kRight}) {
    SideChoice choice;
    EQPX_TRY(determine_side_line(image, side, search.candidates()[side], first, choice));
    at(outline, side) = choice.line;
    if (is_vertical(side) && !choice.confirmed) {
      // The opposite side is taken from the first lines, since on the left side's turn the right
      // one is not chosen yet.
      Outline around = outline;
      at(around, opposite(side)) = at(first, opposite(side));
      EQPX_TRY(estimate_side_line(image, side, around, masks, at(outline, side)));
    }
  }

  // Both refinements use these corners, so a new top does not shift the ends between which the
  // bottom is sought.
  tetragon_type corners;
  EQPX_TRY(enclose(outline, corners));
  EQPX_TRY(search.refine(Side::kTop, corners, outline.top));
  return search.refine(Side::kBottom, corners, outline.bottom);
}

// Completes the size from the proportions of the straightened outline.
Status match_size(const StraighteningRequest& request, const Outline& outline, ChequeSize& size) {
  if (size.is_known()) return Status::kOk;
  StraightenedTetragon cheque;
  EQPX_TRY(determine_linear_tetragon_and_sides(request, outline, cheque));
  const tetragon_type& corners = cheque.map.target;
  size = match_cheque_size(size, length_of(corners.top_left, corners.bottom_left) /
                                     length_of(corners.top_left, corners.top_right));
  return Status::kOk;
}

Status find_cheque_outline(ImageView image, const check_settings_typeQPX& settings,
                           const code_line_band_type& band, check_info_type& info, ChequeSize& size,
                           Outline& outline) {
  ChequeSearch search(image, settings, band, info);
  EQPX_TRY(search.search_all_sides());

  const StraighteningRequest request = {.width = image.width(),
                                        .height = image.height(),
                                        .aspect = size.is_known() ? size.height / size.width : -1,
                                        .max_aspect_diff = settings.check_max_aspect_diff,
                                        .max_rect_90_error = settings.check_max_rect_90_error};
  StraightenedTetragon first;
  EQPX_TRY(determine_linear_tetragon_and_sides(request, search.first_lines(), first));
  if (info.found != 1) {
    // An unknown size gives 0 here and leaves the earlier resolution in place.
    if (const double dpi = resolution_of(first, size); dpi > 0) info.dpi = round_half_up(dpi);
  } else if (band.char_count > 0) {
    CodeLineRuler ruler;
    const Status calibration =
        ruler.calibrate(image, band, search.first_lines(), settings.check_max_rect_90_error);
    // A calibration that passes this line without kOk falls through to the choice by paper, as
    // there is no scale to measure with.
    EQPX_TRY(calibration);
    if (calibration == Status::kOk) {
      return select_front_check_sides(ruler, search.candidates(), settings, size, outline);
    }
  }
  EQPX_TRY(choose_by_paper(image, search, outline));
  return match_size(request, outline, size);
}

}  // namespace
}  // namespace sidesearch

Status detect_check_boundaries(ImageView image, const check_settings_typeQPX& settings,
                               const code_line_band_type& band, check_info_type& info,
                               tetragon_sides_type& sides) {
  if (!sidesearch::has_color_pixels(image)) return return_error(Status::kBadChannel);
  sidesearch::ChequeSize size = sidesearch::snap_cheque_size({info.check_height, info.check_width});
  sidesearch::Outline outline{};
  // If this fails, the height and width in the info keep their old values, but the resolution may
  // already have been replaced.
  EQPX_TRY(sidesearch::find_cheque_outline(image, settings, band, info, size, outline));
  EQPX_TRY(sidesearch::enclose(outline, info.check_tetragon));
  sides = set_linear_boundary_sides(info.check_tetragon);
  info.check_height = size.height;
  info.check_width = size.width;
  return Status::kOk;
}

}  // namespace eqpx
