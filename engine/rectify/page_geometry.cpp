/*
 * Finds a page's corners where its sides meet, places the target rectangle, and moves edges,
 * barcodes and text lines from the page into it. The three movers take the map by value, fill in
 * its homography and then overwrite the points in place through one shared helper. A failure part
 * of the way therefore leaves the earlier points in target coordinates and the later ones in page
 * coordinates.
 */
#include "engine/rectify/page_geometry.h"

#include "engine/core/side_intersection.h"

namespace eqpx {
namespace {

Status find_homography(RectangularizationMap& map) {
  const std::optional<Homography> homography = determine_HT_transform(map.target, map.page);
  if (!homography) return Status::kImageProcessing;
  map.homography = *homography;
  return Status::kOk;
}

// Writes the point only once the mapping has succeeded; an edge point keeps its label.
template <class AnyPoint>
Status map_point(const RectangularizationMap& map, AnyPoint& point) {
  const auto mapped = point_coord_after_rectangularization(map, {point.x, point.y});
  if (!mapped) return Status::kImageProcessing;
  point.x = mapped->x;
  point.y = mapped->y;
  return Status::kOk;
}

Status map_tetragon(const RectangularizationMap& map, tetragon_type& t) {
  for (auto corner : kCorners) EQPX_TRY(map_point(map, t.*corner));
  return Status::kOk;
}

// The pointers lead into `edges`, so changes through them reach the caller's lists.
std::array<Vector<edge_point>*, 5> point_lists(edges_struct& edges) {
  auto& [left, right, top, bottom] = edges.points;
  return {&left, &right, &top, &bottom, &edges.extra_edges};
}

}  // namespace

Status find_tetragon_corners_from_sides(int width, int height, const tetragon_sides_type& sides,
                                        SideOffset offset, tetragon_type& corners) {
  const auto curve = [&](Side side) {
    return offset == SideOffset::kCrop ? crop_curve(at(sides, side)) : at(sides, side);
  };
  const tetragon_type frame = upright_tetragon(0, 0, width - 1, height - 1);
  for (Side flank : {Side::kLeft, Side::kRight}) {
    for (Side end : {Side::kTop, Side::kBottom}) {
      // The flank adds 0 or 1 and the end 0 or 2: a near flank with a far end gives 0 + 2 = 2.
      const auto corner = kCorners[!is_near(flank) + 2 * !is_near(end)];
      // Starting from the frame's corner keeps the caller's old value out of the intersection.
      corners.*corner = frame.*corner;
      EQPX_TRY(
          intersect_sides(width, height, curve(flank), curve(end), frame.*corner, corners.*corner));
    }
  }
  return Status::kOk;
}

void set_edges_from_tetragon(const tetragon_type& corners, edges_struct& edges) {
  edges.support_label = kFirstTubeLabel;
  edges.column_step = edges.row_step = 1;
  for (Side side : kAllSides) {
    const auto [from, to] = side_ends(corners, side);
    edges.points[side] = {{from.x, from.y, kFirstTubeLabel}, {to.x, to.y, kFirstTubeLabel}};
  }
}

// The box is widened, never reset, so the caller must set it first. Side points with a negative
// label are left out; extra points count whatever their label.
void edges_bounding_box(const edges_struct& edges, Extent& box) {
  const auto include = [&](const edge_point& p) {
    box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
           std::max(box.bottom, p.y)};
  };
  for (Side side : kAllSides) {
    for (const edge_point& point : edges.points[side]) {
      if (point.label >= 0) include(point);
    }
  }
  std::ranges::for_each(edges.extra_edges, include);
}

// With scale 2 and offset 5, an x of 10 goes to 25. The parameters stay set, so a second call
// would scale and shift again.
void determine_target_size(rect_param_typeB& rect, edges_struct& edges) {
  const auto place = [&](auto point) {
    point.x = point.x * rect.target_scale + rect.target_offset_x;
    point.y = point.y * rect.target_scale + rect.target_offset_y;
    return point;
  };
  rect.target_tetragon = map_corners(rect.target_tetragon, place);
  // Measured after placing, so the size already includes the scale.
  rect.target_width = round_half_up(mean_width(rect.target_tetragon));
  rect.target_height = round_half_up(mean_height(rect.target_tetragon));
  for (auto* points : point_lists(edges)) std::ranges::transform(*points, points->begin(), place);
}

Status rectangularize_edges(RectangularizationMap map, edges_struct& edges) {
  EQPX_TRY(find_homography(map));
  for (auto* points : point_lists(edges)) {
    for (edge_point& point : *points) EQPX_TRY(map_point(map, point));
  }
  return Status::kOk;
}

Status rectangularize_barcodes(RectangularizationMap map, barcode_list_type& barcodes) {
  EQPX_TRY(find_homography(map));
  for (barcode_type& barcode : barcodes) {
    // Such a barcode is skipped whole: its start, end and direction stay as they were on the page.
    if (!barcode.corners_valid) continue;
    EQPX_TRY(map_tetragon(map, barcode.corners));
    EQPX_TRY(map_point(map, barcode.start));
    EQPX_TRY(map_point(map, barcode.end));
    // Needs both ends mapped, since the mapping can turn the barcode.
    barcode.direction = direction_from_points(barcode.start, barcode.end);
  }
  return Status::kOk;
}

Status rectangularize_text_lines(RectangularizationMap map, text_line_list_type& text_lines) {
  EQPX_TRY(find_homography(map));
  for (text_line_type& line : text_lines.lines) {
    EQPX_TRY(map_tetragon(map, line.corners));
    for (text_word_type& word : line.words) EQPX_TRY(map_tetragon(map, word.corners));
  }
  return Status::kOk;
}

}  // namespace eqpx
