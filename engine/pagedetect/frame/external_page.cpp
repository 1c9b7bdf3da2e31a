/*
 * Builds a complete page outline from corners or sides in the settings, without searching the
 * image. fit_external_tetragon lets take_corners or take_sides fill the edges and tetragons, then
 * may have check_rectangularity map a skewed page onto a rectangle. The target tetragon links
 * these steps: it starts as the page itself and is replaced if the page is mapped. Angle, crop box
 * and fit are derived last, from the target and the possibly moved edges.
 */
#include "engine/pagedetect/frame/external_page.h"

#include <cmath>

#include "engine/pagedetect/edges/crop_box.h"
#include "engine/pagedetect/side_frame.h"

namespace eqpx {
namespace {

using namespace pagedetect;

// Fixed figures, reported in place of measured ones because no search has taken place.
constexpr int kGivenSupport = 999;
constexpr int kGivenConfidence = 100;

Status take_corners(const tetragon_type& corners, PageOutline& outline,
                    tetragon_sides_type& sides) {
  constexpr double kMaxResidual = 1e-5;
  if (!is_usable_tetragon(corners)) return Status::kBadExternalPage;
  const tetragon_sides_type lines = set_linear_boundary_sides(corners);
  for (Side side : kAllSides) {
    for (const double_point_type& end : side_ends(corners, side)) {
      const double residual = side_at(at(lines, side), along(side, end)) - across(side, end);
      // Written as a negated comparison so that a residual that is not a number is refused too.
      // Both ends of a side must lie on the line drawn through them.
      if (!(std::abs(residual) <= kMaxResidual)) return Status::kBadExternalPage;
    }
  }
  sides = lines;
  set_edges_from_tetragon(corners, outline.edges);
  outline.lms.tetragon = outline.lms.crop_tetragon = corners;
  return Status::kOk;
}

// Each side gets its two crop corners and, between them, points on the curve itself.
Status take_sides(int width, int height, const tetragon_sides_type& sides, int intervals,
                  PageOutline& outline) {
  page_tetragons_type& lms = outline.lms;
  // Two outlines are needed, the crop and the fitted one, and the page is refused if either fails
  // to close into a usable tetragon.
  const auto encloses_page = [&](SideOffset offset, tetragon_type& corners) {
    return !failed(find_tetragon_corners_from_sides(width, height, sides, offset, corners)) &&
           is_usable_tetragon(corners);
  };
  if (!encloses_page(SideOffset::kCrop, lms.crop_tetragon) ||
      !encloses_page(SideOffset::kFitted, lms.tetragon)) {
    return Status::kBadExternalPage;
  }
  set_edges_from_tetragon(lms.crop_tetragon, outline.edges);
  for (Side side : kAllSides) {
    const auto [from, to] = side_ends(lms.tetragon, side);
    Vector<edge_point>& points = outline.edges.points[side];
    // Adds intervals - 1 points: from 0 to 100 with 4 intervals they lie at 25, 50 and 75. With 1
    // interval or fewer the loop does not run, so there is no division by zero.
    for (int i = 1; i < intervals; ++i) {
      const double position =
          along(side, from) + i * (along(side, to) - along(side, from)) / intervals;
      const double_point_type point = point_at(side, position, side_at(at(sides, side), position));
      // Goes in before the last point, which keeps the far corner at the end and the points in
      // order along the side. The list must not be empty; set_edges_from_tetragon has put the
      // corners there.
      points.insert(points.end() - 1, {point.x, point.y, kFirstTubeLabel});
    }
  }
  return Status::kOk;
}

// Maps a page that is too far from a rectangle onto one.
Status check_rectangularity(const page_detect_settings_type& settings, PageContents contents,
                            PageOutline& outline, page_detect_result_type& result) {
  const tetragon_type& page = outline.lms.tetragon;
  // Set before anything can fail, so that a page without a crossing point shows as attempted but
  // unmeasured.
  result.rect_dev_attempted = true;
  result.rect_dev_90_error = kUnmeasuredDeviation;
  const std::optional<double_point_type> cross = intersection(page);
  if (!cross) return Status::kBadExternalPage;
  // Keeps the edges as they were before the mapping below moves them.
  outline.edges_copy = outline.edges;
  result.rect_dev_90_error = determine_rect_90_error(page);
  if (result.rect_dev_90_error <= settings.rectangularization_angle_thr) return Status::kOk;

  determine_rectangularized_tetragon(target_request(settings), page, centre_of(page), *cross,
                                     outline.rect);

  // A side with a quadratic term is curved. Given corners yield straight sides, so they skip this
  // test.
  const auto is_curved = [&](Side side) { return at(result.sides, side).a != 0; };
  const RectangularizationMap map = {
      .curved = !settings.use_external_page_corners && std::ranges::any_of(kAllSides, is_curved),
      .sides = result.sides,
      .page = page,
      .target = outline.rect.target_tetragon};
  EQPX_TRY(rectangularize_edges(map, outline.edges));
  // The edges are moved in either case; barcodes and text lines follow only if rectangularization
  // itself is asked for.
  if (settings.do_rectangularization) {
    if (contents.barcodes) EQPX_TRY(rectangularize_barcodes(map, *contents.barcodes));
    if (contents.text_lines) EQPX_TRY(rectangularize_text_lines(map, *contents.text_lines));
  }
  result.rect_dev_detected = true;
  return Status::kOk;
}

}  // namespace

Status fit_external_tetragon(int width, int height, const page_detect_settings_type& settings,
                             PageContents contents, PageOutline& outline,
                             page_detect_result_type& result) {
  outline.rect = {};
  outline.edges_copy = {};
  if (settings.use_external_page_corners) {
    EQPX_TRY(take_corners(settings.external_page_corners, outline, result.sides));
  } else if (settings.use_external_tetragon_sides) {
    result.sides = settings.external_sides;
    EQPX_TRY(take_sides(width, height, result.sides, settings.min_num_lms_edges, outline));
  } else {
    return Status::kBadExternalPage;
  }

  // Starts as the page itself, so the target is valid even if no mapping takes place.
  tetragon_type& target = outline.rect.target_tetragon;
  target = outline.lms.tetragon;
  result.rect_dev_detected = false;
  if (settings.do_rectangularization_detection) {
    EQPX_TRY(check_rectangularity(settings, contents, outline, result));
  }
  if (!is_usable_tetragon(target)) return Status::kBadExternalPage;

  page_result_type& page = result.page_result;
  page.angle = 0;
  if (settings.auto_deskew) {
    // A mapped page takes the slope of its target's top side; otherwise the four given sides are
    // averaged.
    page.angle = result.rect_dev_detected
                     ? degrees(std::atan(line_of_side(target, Side::kTop).slope))
                     : mean_side_angle(result.sides);
  }
  page.max_index = kFirstTubeLabel;
  page.support = kGivenSupport;
  page.confidence = kGivenConfidence;
  outline.fit = {true, target,
                 determine_crop_box(width, height, outline.edges, nullptr,
                                    settings.passthrough_angle_thr, page)};
  outline.edges.fitted = {true, true, true, true};
  return Status::kOk;
}

double mean_side_angle(const tetragon_sides_type& sides) {
  // Left and right give x as a function of y, so their slopes have the opposite sign to those of
  // top and bottom. For a skew of 0.01 the terms are -0.01 and 0.01; after the sign change all
  // four agree on about 0.57 degrees.
  return degrees((std::atan(-sides.left.b) + std::atan(-sides.right.b) + std::atan(sides.top.b) +
                  std::atan(sides.bottom.b)) /
                 4);
}

}  // namespace eqpx
