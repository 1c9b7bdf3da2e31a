/*
 * Turns the outcome of the last search pass into the final crop box, sides and tetragons.
 * finish_search runs its steps on one shared SearchState in a fixed order, and the crop box is
 * computed anew whenever points have been cleaned, added or stripped of shadows. After that the
 * path splits: a distorted page gets crop corners from the points in the photograph's frame and
 * can take barcodes and text lines along to the target, while an undistorted one takes its sides
 * directly from the fitted corners.
 */
#include "engine/pagedetect/edges/crop_box.h"
#include "engine/pagedetect/edges/fixed_angle_fit.h"
#include "engine/pagedetect/edges/side_evaluation.h"
#include "engine/pagedetect/search/search_state.h"
#include "engine/pagedetect/side_frame.h"
#include "engine/pagedetect/sides/outlying_points.h"
#include "engine/pagedetect/sides/side_equations.h"
#include "engine/pagedetect/sides/side_shadows.h"

namespace eqpx::pagedetect {
namespace {

void update_crop_box(SearchState& search) {
  search.outline.fit.crop_tetragon =
      determine_crop_box(search.image.width(), search.image.height(), search.outline.edges, nullptr,
                         search.plan.settings.passthrough_angle_thr, search.result.page_result);
}

void clean_points(SearchState& search) {
  const page_detect_settings_type& settings = search.plan.settings;
  PageOutline& outline = search.outline;
  // The crop tetragon passed here is still the one from before cleaning, because finish_search
  // calls update_crop_box only afterwards.
  clean_edge_points({search.image.width(), search.image.height(), search.plan.min_neighbours},
                    settings, search.rectangle.stats, outline.fit.crop_tetragon,
                    search.result.page_result.angle, outline.edges);
  if (!search.tetragon.stands) return;

  // The widest of the four tubes serves as the tolerance on every side, so tubes of 3, 5, 4 and 2
  // reject points by a distance of 5.
  if (settings.device_type == kPhoneCameraDevice && outline.fit.found) {
    const tube_thr_type& tubes = search.tetragon.tubes;
    reject_outside_edge_points(outline.fit.tetragon,
                               std::max({tubes.left, tubes.right, tubes.top, tubes.bottom}),
                               outline.edges);
  }
  // The copy keeps its own coordinates in the photograph's frame and takes over just the labels.
  // This has to happen before set_crop_constants or restore_points uses the copy, or the cleaning
  // would be lost there.
  copy_edge_labels(outline.edges, outline.edges_copy);
}

// For a corner outside the image, the points at which its two sides leave the image take its place.
void keep_corner(ImageView image, const tetragon_type& box, Side flank, Side level,
                 edges_struct& edges) {
  const double_point_type corner = corner_between(box, flank, level);
  // The range is half open: in an image 100 pixels wide, a corner at x = 99 is inside and one at x
  // = 100 is beyond the right border.
  const auto is_beyond = [&](Side border) {
    const double position = across(border, corner);
    return is_near(border) ? position < 0 : position >= image.extent(axis_across(border));
  };
  if (!is_beyond(flank) && !is_beyond(level)) return add_extra_edge(corner, edges);

  // When the corner is beyond both borders, the flank's border is the one to intersect with.
  const Side border = is_beyond(flank) ? flank : level;
  const Rect bounds = image.bounds();
  const double position = at(bounds, border);
  for (Side side : {flank, level}) {
    const auto [from, to] = side_ends(box, side);
    // The crossing is the coordinate along the border, so for a vertical border x and y are
    // swapped to get y at a given x.
    const double crossing = is_vertical(border)
                                ? point_on_line(transposed(from), transposed(to), position)
                                : point_on_line(from, to, position);
    // A side may meet the border's line outside the image, and such a point is dropped. A corner
    // can therefore yield two points, one or none.
    if (crossing >= 0 && crossing < image.extent(axis_of(border))) {
      add_extra_edge(point_at(border, crossing, position), edges);
    }
  }
}

void keep_page_corners(SearchState& search) {
  for (Side level : {Side::kTop, Side::kBottom}) {
    for (Side flank : {Side::kLeft, Side::kRight}) {
      keep_corner(search.image, search.outline.fit.crop_tetragon, flank, level,
                  search.outline.edges);
    }
  }
}

// The rectangle that the tubes found in the target's frame corrects both the sides and the target.
Status follow_rectangle(SearchState& search) {
  PageOutline& outline = search.outline;
  // For a distorted page the corners and sides are bent first, since the target rectangle is then
  // aimed at the fitted tetragon.
  if (search.result.rect_dev_detected) {
    const CurvedPage page = {search.image.width(), search.image.height(), search.result.sides};
    EQPX_TRY(curve_corners_and_sides(page, outline.rect.target_tetragon, outline.fit.tetragon,
                                     outline.lms.tetragon, search.result.sides));
  }
  return search.aim_at_rectangle(outline.fit.tetragon);
}

void remove_shadows(SearchState& search) {
  // Takes the place of the plan's min_neighbours. No count of neighbours is below -1, so the refit
  // drops no point for being isolated.
  constexpr int kKeepIsolatedPoints = -1;
  const page_detect_settings_type& settings = search.plan.settings;
  PageOutline& outline = search.outline;
  remove_side_shadows(search.image, settings, search.background, outline.fit.crop_tetragon,
                      outline.edges);
  fit_sides_at_angle({search.image.width(), search.image.height(), kKeepIsolatedPoints}, settings,
                     outline.edges, outline.fit, search.result.page_result);
  update_crop_box(search);
}

Status finish_distorted_page(SearchState& search, PageContents contents) {
  tetragon_sides_type& sides = search.result.sides;
  // Uses the copy because these sides describe the page in the photograph, whereas the points in
  // `edges` may have been moved to the target's frame.
  set_crop_constants(search.outline.edges_copy, sides);
  EQPX_TRY(find_tetragon_corners_from_sides(search.image.width(), search.image.height(), sides,
                                            SideOffset::kCrop, search.outline.lms.crop_tetragon));
  if (!search.plan.settings.do_rectangularization) return Status::kOk;
  const RectangularizationMap map = search.map_to_target();
  // Either pointer may be null, which means there is nothing of that kind to move. If the barcodes
  // fail, the text lines stay unmoved.
  if (contents.barcodes) EQPX_TRY(rectangularize_barcodes(map, *contents.barcodes));
  if (contents.text_lines) EQPX_TRY(rectangularize_text_lines(map, *contents.text_lines));
  return Status::kOk;
}

}  // namespace

Status finish_search(SearchState& search, PageContents contents) {
  const page_detect_settings_type& settings = search.plan.settings;
  const bool detects = settings.do_rectangularization_detection;
  const bool distorted = search.result.rect_dev_detected;

  clean_points(search);
  // keep_page_corners reads its corners from this box, so it must be up to date with the cleaned
  // points first.
  update_crop_box(search);
  if (search.plan.keeps_corners) keep_page_corners(search);
  update_crop_box(search);  // Also without new points: an angle snapped to 0 changes the margins.
  if (search.tetragon.stands) EQPX_TRY(follow_rectangle(search));
  if (settings.remove_shadows && !detects) remove_shadows(search);
  // Comes after remove_shadows, which refits `fit`; copying earlier would report the tetragon with
  // its shadows.
  if (!distorted) {
    search.outline.lms = search.outline.fit;
    set_linear_sides_from_corners(search.outline.fit, search.result.sides);
  }
  EQPX_TRY(settings.progress.advance());

  // This path returns its own status and does not look at search.status, so a failure noted by an
  // earlier pass is not reported for a distorted page.
  if (distorted) return finish_distorted_page(search, contents);
  // Without a distortion to correct, the points go back to the state saved before the tubes saw
  // them, extra edges included.
  if (detects) search.restore_points();
  return search.status;
}

}  // namespace eqpx::pagedetect
