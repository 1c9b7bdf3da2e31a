/*
 * Gathers the results of one side from the store, writes them back, and carries them through
 * turns, offsets, scalings and deskews of the image. Each change supplies its own point and
 * outline functions to shared helpers, which walk the barcodes, lines, objects and holes. Values
 * derived from positions, such as barcode directions and the slope of the hole column, are
 * recomputed after the positions have moved. Outlines are kept in doubles, but object boxes and
 * hole centres are whole pixels and are rounded or cut at each change.
 */
#include "engine/records/results/side_results.h"

#include <algorithm>
#include <utility>

#include "engine/records/results/stored_lists.h"
#include "engine/records/results/stored_page_result.h"

namespace eqpx {
namespace {

// Applies a change to the outlines and end points of the barcodes, text lines and graphic lines.
template <class MoveOutline, class MovePoint>
void move_lists(SideResults& results, MoveOutline move_outline, MovePoint move_point) {
  for (barcode_type& barcode : results.barcodes) {
    // Without valid corners the end points are left alone as well.
    if (!barcode.corners_valid) continue;
    barcode.corners = move_outline(barcode.corners);
    barcode.start = move_point(barcode.start);
    barcode.end = move_point(barcode.end);
  }
  for (text_line_type& line : results.text_lines.lines) {
    line.corners = move_outline(line.corners);
    for (text_word_type& word : line.words) word.corners = move_outline(word.corners);
  }
  for (graphic_line_type& line : results.graphic_lines.lines) {
    line.corners = move_outline(line.corners);
  }
}

// Applies a change to the opposite corners of the objects' boxes, and to the holes' centres.
template <class MovePixel>
void move_objects(SideResults& results, MovePixel move_pixel) {
  // A turn can make the old left top corner the right bottom one, so the box is rebuilt from the
  // smaller and larger coordinates to keep left <= right and top <= bottom.
  const auto move_box = [&](Rect& box) {
    const Point first = move_pixel(Point{box.left, box.top});
    const Point last = move_pixel(Point{box.right, box.bottom});
    box = {std::min(first.x, last.x), std::min(first.y, last.y), std::max(first.x, last.x),
           std::max(first.y, last.y)};
  };
  for (color_object_type& object : results.color_objects.objects) move_box(object.box);
  for (punch_hole_type& hole : results.holes.holes) {
    move_box(hole.box);
    hole.center = move_pixel(hole.center);
  }
}

// For a change that keeps each corner in its place among the four.
template <class MovePoint>
void move_without_turning(SideResults& results, MovePoint move_point) {
  // Corners are mapped one by one and keep their names, which holds only while top left stays top
  // left. Turns therefore take another path.
  const auto move_outline = [&](const tetragon_type& t) { return map_corners(t, move_point); };
  page_detect_result_type& page = results.page;
  for (tetragon_type* t :
       {&page.page_corners, &page.use_page_corners, &page.tetragon_lms_current, &page.roi}) {
    *t = move_outline(*t);
  }
  move_lists(results, move_outline, move_point);
}

// Needs page corners and barcode end points that have already moved. Every hole gets the same
// slope, that of the page's left edge in x per y: an edge from (10, 0) to (30, 400) gives 20 / 400
// = 0.05. An edge without height gives 0 instead of a division by zero.
void update_directions(SideResults& results) {
  for (barcode_type& barcode : results.barcodes) {
    if (barcode.corners_valid)
      barcode.direction = direction_from_points(barcode.start, barcode.end);
  }
  const tetragon_type& page = results.page.page_corners;
  const double height = page.bottom_left.y - page.top_left.y;
  for (punch_hole_type& hole : results.holes.holes) {
    hole.column_slope = height == 0 ? 0 : (page.bottom_left.x - page.top_left.x) / height;
  }
}

// For odd quarter turns only; a half turn keeps horizontal lines horizontal. An unset direction
// stays unset.
void exchange_axes(SideResults& results) {
  for (text_line_type& line : results.text_lines.lines) {
    if (line.direction == LineDirection::kUnset) continue;
    line.direction = line.direction == LineDirection::kHorizontal ? LineDirection::kVertical
                                                                  : LineDirection::kHorizontal;
  }
  for (punch_hole_type& hole : results.holes.holes) std::swap(hole.half_width, hole.half_height);
}

}  // namespace

SideResults load_all_results(const SettingsStore& store, PageSide side, const ImageFormat& image) {
  const Bag bag = results_bag(side);
  // The initializers follow the member order of SideResults. The page result comes from the side's
  // settings bag, the other lists from its results bag.
  return {CSkwDet_LoadResults(store, settings_bag(side), image),
          CBarcode_LoadResults(store, bag),
          CFindText_LoadResults(store, bag),
          CFindLines_LoadResults(store, bag),
          CBinarize_LoadColorObjects(store, bag),
          CHoleDet_LoadResults(store, bag)};
}

// Takes the results by value so that the lists can be moved into the store; a caller that is done
// with them can move them in.
void save_all_results(SettingsStore& store, PageSide side, const ImageFormat& image,
                      SideResults results) {
  const Bag bag = results_bag(side);
  CSkwDet_SavePageDetectResults(store, settings_bag(side), image, results.page);
  CBarcode_SaveResults(store, bag, std::move(results.barcodes));
  CFindText_SaveResults(store, bag, std::move(results.text_lines));
  CFindLines_SaveResults(store, bag, std::move(results.graphic_lines));
  CBinarize_SaveColorObjects(store, bag, std::move(results.color_objects));
  CHoleDet_SaveResults(store, bag, std::move(results.holes));
}

void rotate_all_results(SideResults& results, int quarter_turns, int width, int height) {
  // Any other count, 0 included, leaves the results as they are.
  if (quarter_turns < 1 || quarter_turns > 3) return;
  const int angle = 90 * quarter_turns;
  // Generic because the lines and barcodes pass points in doubles, and the objects pass whole
  // pixels.
  const auto turn_point = [&](auto point) { return rotate_point(width, height, angle, point); };
  const auto turn_outline = [&](const tetragon_type& t) {
    return tetragon_rotate(width, height, angle, t);
  };

  page_detect_result_type& page = results.page;
  for (tetragon_type* t : {&page.page_corners, &page.use_page_corners, &page.roi}) {
    *t = turn_outline(*t);
  }
  // These corners keep their names, which pair them with the corners in the input image.
  page.tetragon_lms_current = map_corners(page.tetragon_lms_current, turn_point);
  move_lists(results, turn_outline, turn_point);
  move_objects(results, turn_point);
  // Comes after the page corners have turned, since the slope is taken from them.
  update_directions(results);
  if (quarter_turns % 2 == 1) exchange_axes(results);
}

void offset_all_results(SideResults& results, double dx, double dy) {
  if (dx == 0 && dy == 0) return;
  // A translation changes neither directions nor slopes, so nothing is derived again.
  move_without_turning(results, [&](double_point_type p) {
    return double_point_type{p.x + dx, p.y + dy};
  });
  move_objects(results, [&](Point p) {
    return Point{round_half_up(p.x + dx), round_half_up(p.y + dy)};
  });
}

void scale_all_results(SideResults& results, double x_factor, double y_factor) {
  move_without_turning(results, [&](double_point_type p) {
    return double_point_type{p.x * x_factor, p.y * y_factor};
  });
  move_objects(results, [&](Point p) {
    return Point{true_int(p.x * x_factor), true_int(p.y * y_factor)};
  });
  // The half sizes follow their own axes, but diameter and extent have one value for both and take
  // the larger factor. With factors 0.5 and 1, a half width of 10 becomes 5 while a diameter of 20
  // stays 20.
  for (punch_hole_type& hole : results.holes.holes) {
    scale_int_rounded(hole.half_width, x_factor);
    scale_int_rounded(hole.half_height, y_factor);
    scale_int_rounded(hole.diameter, std::max(x_factor, y_factor));
    scale_int_rounded(hole.extent, std::max(x_factor, y_factor));
  }
}

void deskew_all_results(SideResults& results, const deskew_params_type& params) {
  page_detect_result_type& page = results.page;
  const RigidMotion motion = params.motion();
  const auto move_outline = [&](const tetragon_type& t) {
    return tetragon_rotate_by_angle(params, t);
  };

  // Only the page corners take the full transform. Under kShear the other outlines are merely
  // renamed.
  page.page_corners = tetragon_transform_by_angle(params, page.page_corners);
  page.tetragon_lms_current = move_outline(page.tetragon_lms_current);
  page.roi = move_outline(page.roi);
  // End points stay put under kShear, in step with outlines that do not move either.
  move_lists(results, move_outline, [&](double_point_type p) {
    return params.deskew_type == DeskewType::kShear ? p : transform_point(motion, p);
  });
  move_objects(results, [&](Point p) {
    // Changes the lambda's own copy of the point, which is then returned.
    transform_point_rounded(motion, p.x, p.y);
    return p;
  });
  update_directions(results);
}

}  // namespace eqpx
