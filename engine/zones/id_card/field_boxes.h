// The boxes of an ID card's fields: where a field may lie, the caller's box made to agree with the
// template, an estimate from a neighbour that is placed already, and the box grown around either
// in which the field's ink is looked for. Boxes are inclusive page pixels.
#pragma once

#include "engine/core/geometry.h"
#include "engine/records/settings/zone_settings.h"
#include "engine/zones/id_card/layout_fit.h"

namespace eqpx {

// Rounds half up; a value beyond int gives INT_MIN.
int round_template(double value);

// Where a field is expected to be, and how large.
struct SearchBox {
  Rect box;
  int expected_max_width = 0;
  int expected_width = 0;
  int expected_line_height = 0;
};

// With `byte_aligned`, the left edge is rounded down to a multiple of 8 and the right kept, so
// that field images combine bytewise.
SearchBox search_box(const zone_settings_type& zone, const CardLayout& layout, int width,
                     int height, bool byte_aligned = false);

// Pushes a box that sticks out back inside, keeping its size as far as the page allows.
void fit_box_into_page(Rect& box, int width, int height);

struct GrownBox {
  Rect box;
  int width = 0;
  int height = 0;
};

// Widens by `percent_x` and heightens by `percent_y` of the box's height on each side.
GrownBox grow_field_box(const Rect& box, int percent_x, int percent_y, int width, int height);

// Makes the caller's box of a found field agree with the template; returns the grown box.
GrownBox reconcile_found_box(int width, int height, const CardLayout& layout,
                             const zone_settings_type& zone, const SearchBox& search, Rect& found);

// The rows (and template columns) of zone z from the located box of zone a, `gap` apart.
Rect estimate_from_anchor(const zone_settings_type& anchor, const Rect& anchor_box,
                          const zone_settings_type& zone, int gap, const CardLayout& layout);

// Shapes an estimate by the field's alignment, within the search columns.
GrownBox place_estimated_box(int width, int height, const Rect& estimate, const SearchBox& search,
                             const zone_settings_type& zone, Rect& box);

bool is_signature(const zone_settings_type& zone);  // Whatever the case.
bool is_photo(const zone_settings_type& zone);
bool is_picture(const zone_settings_type& zone);  // A photo or a signature.

}  // namespace eqpx
