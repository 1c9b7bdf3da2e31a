/*
 * Blackens the cells of a corridor where a colour step continues along the side and the ground
 * just inside it is calmer. A first pass measures the strengths and gathers their range; a second
 * turns them into levels, which depend on the complete range.
 */
#include "engine/codeline/sides/side_mask.h"

#include "engine/core/drawing.h"
#include "numeric/color_steps.h"

namespace eqpx::sidesearch {
namespace {

// The cells of a corridor row whose strength is measured; the others have none.
Interval measured_columns(ImageView image, const CorridorRows& corridor, Side side, int y) {
  // Shifting by one cell outward keeps both inside neighbours within reach: on a vertical side
  // with inward at +1, columns 10 to 50 become 10 to 48, and 48 + 2 is still 50.
  const int dx = is_vertical(side) ? -inward(side) : 0;
  const int dy = is_vertical(side) ? 0 : -inward(side);
  if (y < 1 + dy || y > image.height() - 2 + dy) return {};
  const Interval columns = corridor.columns(y, image.width());
  return {columns.first + 1 + dx, columns.last - 1 + dx};
}

// `along` and `inside` lead from a step to its neighbours in memory.
double edge_strength(const double* step, ptrdiff_t along, ptrdiff_t inside) {
  // A step counts only as far as a neighbour along the side continues it, which damps lone specks.
  // With a step of 30, neighbours of 20 and 5 and an inside maximum of 8, the strength is 20 - 8 =
  // 12.
  const double continued = std::min(*step, std::max(step[-along], step[along]));
  const auto unrest = [&](const double* cell) {
    return std::max(*cell, std::max(cell[-along], cell[along]));
  };
  return std::max(0.0, continued - std::max(unrest(step + inside), unrest(step + 2 * inside)));
}

}  // namespace

Image create_luv_diff_mask(ImageView image, const CorridorRows& corridor, Side side,
                           int threshold) {
  const ptrdiff_t width = image.width();
  const int height = image.height();
  Vector<double> steps(width * height);
  measure_color_steps(rows_of(image), corridor, side, steps);

  const ptrdiff_t along = is_vertical(side) ? width : 1;
  const ptrdiff_t inside = inward(side) * (is_vertical(side) ? 1 : width);
  Vector<double> strengths;  // Of the measured cells, in order.
  StepRange range;
  for (int y = 0; y < height; ++y) {
    const Interval measured = measured_columns(image, corridor, side, y);
    for (int x = measured.first; x <= measured.last; ++x) {
      range.include(strengths.emplace_back(edge_strength(&steps[y * width + x], along, inside)));
    }
  }

  Image mask = make_image(image.format().as_gray(), kWhite);
  if (!range.has_contrast()) return mask;
  // This pass must visit the measured cells in the same order as the first, or strengths land on
  // the wrong pixels.
  auto next = strengths.cbegin();
  for (int y = 0; y < height; ++y) {
    const Interval measured = measured_columns(image, corridor, side, y);
    const Interval columns = corridor.columns(y, image.width());
    uint8_t* row = mask.row(y);
    for (int x = columns.first; x <= columns.last; ++x) {
      row[x] = range.level_of(measured.contains(x) ? *next++ : 0) < threshold ? kBlack : kWhite;
    }
  }
  return mask;
}

// Whitens a corridor bound across the whole mask, so it has to run after the mask is made and
// before lines are sought.
void clear_bound(MutableImageView mask, const linear_tetragon_sides_type& bounds, Side bound,
                 int thickness) {
  const Axis axis = axis_of(bound);
  image_draw_line(mask, axis, at(bounds, bound), 0, mask.extent(axis),
                  {Rgb::gray(kWhite), thickness});
}

}  // namespace eqpx::sidesearch
