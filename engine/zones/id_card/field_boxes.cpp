/*
 * Turns the template geometry of a field into page boxes. search_box gives the region a field may
 * occupy, and two paths then lead to its final box: reconcile_found_box corrects one the caller
 * supplies, while estimate_from_anchor followed by place_estimated_box derives one from a
 * neighbour. Both paths fit the box into the page, hold signatures off the left edge and return a
 * grown copy for the ink search. Geometry and type are read from a zone's first line, so a zone
 * must have one.
 */
#include "engine/zones/id_card/field_boxes.h"

#include <strings.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace eqpx {
namespace {

constexpr int kSignatureLeft = 50;

bool type_is(const zone_settings_type& zone, const char* type) {
  return strcasecmp(String(zone.lines.front().field_type).c_str(), type) == 0;
}

void keep_signature_off_edge(const zone_settings_type& zone, Rect& box) {
  if (is_signature(zone)) box.left = std::max(box.left, kSignatureLeft);
}

}  // namespace

int round_template(double value) {
  const double rounded = std::trunc(value + 0.5);
  // The test is negated so that NaN fails it too; converting NaN or a value out of range to int
  // would be undefined.
  if (!(rounded >= INT_MIN && rounded <= INT_MAX)) return INT_MIN;
  return static_cast<int>(rounded);
}

bool is_signature(const zone_settings_type& zone) { return type_is(zone, "SIGNATURE"); }
bool is_photo(const zone_settings_type& zone) { return type_is(zone, "PHOTO"); }
bool is_picture(const zone_settings_type& zone) { return is_photo(zone) || is_signature(zone); }

SearchBox search_box(const zone_settings_type& zone, const CardLayout& layout, int width,
                     int height, bool byte_aligned) {
  const zone_line_settings_type& line = zone.lines.front();
  SearchBox search;
  search.expected_max_width = round_template(line.max_width * layout.scale_x);
  search.expected_width = round_template(line.width * layout.scale_x);
  const int h = search.expected_line_height = round_template(line.height * layout.scale_y);
  const Rect& max = zone.max_box;
  // The template's limits get a quarter of the scaled line height as slack, 10 pixels on each side
  // for a line of 40.
  search.box = {round_template(max.left * layout.scale_x + layout.offset_x) - h / 4,
                round_template(max.top * layout.scale_y + layout.offset_y) - h / 4,
                round_template(max.right * layout.scale_x + layout.offset_x) + h / 4,
                round_template(max.bottom * layout.scale_y + layout.offset_y) + h / 4};
  fit_box_into_page(search.box, width, height);
  // Done after the fit, so the edge is not negative and the box can only grow: a left of 29
  // becomes 24.
  if (byte_aligned) search.box.left = search.box.left <= 7 ? 0 : search.box.left / 8 * 8;
  return search;
}

void fit_box_into_page(Rect& box, int width, int height) {
  // The size is taken before clamping, because the clamped edges no longer show it.
  const int w = box.right - box.left + 1, h = box.bottom - box.top + 1;
  box.left = std::max(box.left, 0);
  box.top = std::max(box.top, 0);
  box.right = std::min(box.right, width - 1);
  box.bottom = std::min(box.bottom, height - 1);
  if (box.left == 0) box.right = std::min(w, width - 1);
  if (box.right == width - 1) box.left = std::max(width - 1 - w, 0);
  if (box.top == 0) box.bottom = std::min(h, height - 1);
  if (box.bottom == height - 1) box.top = std::max(height - 1 - h, 0);
  // A box turned inside out by a wild layout keeps one pixel.
  box.right = std::max(box.right, box.left);
  box.bottom = std::max(box.bottom, box.top);
}

GrownBox grow_field_box(const Rect& box, int percent_x, int percent_y, int width, int height) {
  // Both margins derive from the height: for rows 100 to 140, 100 and 40 percent add 40 columns
  // and 16 rows on each side.
  const int rows = box.bottom - box.top;
  const int mx = percent_x * rows / 100, my = percent_y * rows / 100;
  GrownBox grown;
  grown.box = {std::max(box.left - mx, 0), std::max(box.top - my, 0),
               box.right + mx < width ? box.right + mx : width - 1,
               box.bottom + my < height ? box.bottom + my : height - 1};
  grown.width = grown.box.width();
  grown.height = grown.box.height();
  return grown;
}

GrownBox reconcile_found_box(int width, int height, const CardLayout& layout,
                             const zone_settings_type& zone, const SearchBox& search, Rect& found) {
  const zone_line_settings_type& line = zone.lines.front();
  const Rect& s = search.box;
  const int top =
      round_template((line.median_y - line.height / 2) * layout.scale_y + layout.offset_y);
  const int bottom =
      round_template((line.median_y + line.height / 2) * layout.scale_y + layout.offset_y);
  // About half the template height: 20 for a line of 40 rows.
  const int ty = 2 * (25 * (bottom - top) / 100);
  int rows_top = top, rows_bottom = bottom;
  // Found rows serve as their own reference if they lie in the search box with a plausible height.
  // Otherwise the reference is the search box for a line that wanders, or else the template rows.
  if (found.top >= s.top && found.bottom <= s.bottom &&
      std::abs(found.bottom - found.top - search.expected_line_height) < ty) {
    rows_top = found.top, rows_bottom = found.bottom;
  } else if (line.wanders_y) {
    rows_top = s.top, rows_bottom = s.bottom;
  }
  // One edge too far off replaces both, while smaller deviations keep the found rows.
  if (std::abs(rows_top - found.top) > ty || std::abs(rows_bottom - found.bottom) > ty) {
    found.top = rows_top, found.bottom = rows_bottom;
  }

  int left = round_template(line.median_x1 * layout.scale_x + layout.offset_x);
  int right = round_template(line.median_x2 * layout.scale_x + layout.offset_x);
  // Uses the height just settled, so the rows must be decided before the columns.
  const int tx = 25 * (found.bottom - found.top) / 100;
  if (line.constant_width == 1 && found.left >= s.left && found.right <= s.right &&
      std::abs(found.right - found.left - search.expected_width) < 2 * tx) {
    left = found.left, right = found.right;
  }
  const bool aligned_left = line.aligned_left, aligned_right = line.aligned_right;
  if (aligned_left && std::abs(found.left - left) < tx) left = found.left;
  if (aligned_right && std::abs(found.right - right) < tx) right = found.right;
  // An aligned edge moves to its reference column only beyond twice the tolerance. With 40 rows
  // `tx` is 10, so an edge 15 columns off stays and one 25 off moves.
  if (aligned_left && std::abs(left - found.left) > 2 * tx) found.left = left;
  if (aligned_right && std::abs(right - found.right) > 2 * tx) found.right = right;
  if (aligned_left && !aligned_right) found.right = found.left + search.expected_max_width;
  if (aligned_right && !aligned_left) found.left = found.right - search.expected_max_width;

  fit_box_into_page(found, width, height);
  // A box beyond the search columns slides inwards by its overhang, and is cut where it would pass
  // the opposite search edge.
  if (found.left < s.left) {
    found.right = std::min(found.right + s.left - found.left, s.right);
    found.left = s.left;
  } else if (found.right > s.right) {
    found.left = std::max(found.left + s.right - found.right, s.left);
    found.right = s.right;
  }
  keep_signature_off_edge(zone, found);
  return grow_field_box(found, 100, 40, width, height);
}

Rect estimate_from_anchor(const zone_settings_type& anchor, const Rect& anchor_box,
                          const zone_settings_type& zone, int gap, const CardLayout& layout) {
  const zone_line_settings_type& line = zone.lines.front();
  const double sy = layout.scale_y;
  Rect estimate;
  // The sign of the gap gives the side: negative puts the field above its anchor, positive below.
  // With a gap of -10, a scale of 1.5, an anchor top of 200 and a line height of 20, the bottom is
  // 185 and the top 155.
  if (gap < 0) {
    estimate.bottom = round_template(gap * sy + anchor_box.top);
    estimate.top = estimate.bottom - round_template(line.height * sy);
  } else if (gap > 0) {
    estimate.top = round_template(gap * sy + anchor_box.bottom);
    estimate.bottom = estimate.top + round_template(line.height * sy);
  } else {
    // Without a gap, the distance between the two template medians is measured from the middle of
    // the anchor's box.
    const int e = line.median_y - anchor.lines.front().median_y;
    const int middle = (anchor_box.top + anchor_box.bottom) / 2;
    estimate.top = middle + round_template((e - line.height * 0.5) * sy);
    estimate.bottom = middle + round_template((e + line.height * 0.5) * sy);
  }
  estimate.left = round_template(line.median_x1 * layout.scale_x + layout.offset_x);
  estimate.right = round_template(line.median_x2 * layout.scale_x + layout.offset_x);
  return estimate;
}

GrownBox place_estimated_box(int width, int height, const Rect& estimate, const SearchBox& search,
                             const zone_settings_type& zone, Rect& box) {
  const zone_line_settings_type& line = zone.lines.front();
  box = estimate;
  fit_box_into_page(box, width, height);
  const int m = search.expected_max_width, h = search.expected_line_height;
  const int s1 = search.box.left, s2 = search.box.right;
  // Taken from the estimate before it is fitted, so that a push back into the page does not shift
  // the centre.
  const int centre = (estimate.left + estimate.right) / 2;
  const bool l = line.aligned_left, c = line.aligned_center, r = line.aligned_right;
  // A single left or right alignment fixes that edge and adds the maximum width. Centre alone, or
  // all three flags, spreads that width around the centre: 250 to 350 for a centre of 300 and a
  // width of 100. No flag, or left with right, takes all search columns.
  if (!l && !c && !r) {
    box.left = s1, box.right = s2;
  } else if (!l && !c && r) {
    box.left = box.right - m;
  } else if ((!l && c && !r) || (l && c && r)) {
    box.left = centre - m / 2, box.right = centre + m / 2;
  } else if (!l && c && r) {
    box.left = s1, box.right = std::min(box.right + h, s2);
  } else if (l && !c && !r) {
    box.right = box.left + m;
  } else if (l && !c && r) {
    box.left = s1, box.right = s2;
  } else {
    box.left = std::max(box.left - h, s1), box.right = s2;
  }
  // The alignment may have pushed the columns off the page again.
  fit_box_into_page(box, width, height);
  keep_signature_off_edge(zone, box);
  return grow_field_box(box, 100, 50, width, height);
}

}  // namespace eqpx
