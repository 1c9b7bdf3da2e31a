#include "engine/core/runs.h"

#include <climits>
#include <cmath>

#include "engine/core/bits.h"
#include "engine/core/drawing.h"

namespace eqpx {

Status bitonal_find_regions(ImageView image, run_list_type& runs, RunColor color) {
  return bitonal_find_regions_in_rect(image, image.bounds(), runs, color);
}

Status bitonal_find_regions_in_rect(ImageView image, Rect rect, run_list_type& list,
                                    RunColor color) {
  const int width = image.width();
  if (!image.is_bitonal() || std::max(width, image.height()) > kMaxRunImageSide) {
    return Status::kImageParam;
  }
  rect = rect.clipped_to(image.bounds());
  if (rect.empty()) return Status::kImageProcessing;

  const bool white = color == RunColor::kWhite;
  const int end = rect.right + 1;
  list.runs.clear();
  list.row_first.assign(image.height() + 1, 0);
  for (int y = rect.top; y <= rect.bottom; ++y) {
    const uint8_t* row = image.row(y);
    for (int first = find_pixel(row, rect.left, end, white); first < end;) {
      const int after = find_pixel(row, first, width, !white);
      list.runs.push_back(
          {static_cast<int16_t>(y), static_cast<int16_t>(first), static_cast<int16_t>(after - 1)});
      first = find_pixel(row, after, end, white);
    }
    list.row_first[y + 1] = count_of(list.runs);
  }
  std::fill(list.row_first.begin() + rect.bottom + 1, list.row_first.end(), count_of(list.runs));
  return Status::kOk;
}

void bitonal_set_runs(MutableImageView image, std::span<const run_type> runs, Point origin) {
  image_paint_runs(image, runs, Rgb::gray(kWhite), origin);
}

void bitonal_clear_runs(MutableImageView image, std::span<const run_type> runs, Point origin) {
  image_paint_runs(image, runs, Rgb::gray(kBlack), origin);
}

void image_paint_runs(MutableImageView image, std::span<const run_type> runs, Rgb color,
                      Point origin) {
  for (const run_type& run : runs) {
    image_fill_row_span(image, run.row - origin.y, run.first - origin.x, run.last - origin.x,
                        color);
  }
}

Interval run_list_extent(MutableImageView image, std::span<const run_type> runs, double angle,
                         Point origin) {
  Interval touched = {INT_MAX, 0};
  if (runs.empty()) return touched;
  const int bottom = std::ranges::max(runs, {}, &run_type::row).row;
  const double shift_per_row = std::sin(radians(angle));
  for (const run_type& run : runs) {
    const int shift = true_int((bottom - run.row) * shift_per_row);
    const Rect span = Rect{run.first, run.row, run.last, run.row}
                          .moved(shift - origin.x, -origin.y)
                          .clipped_to(image.bounds());
    if (span.empty()) continue;
    touched = {std::min(touched.first, span.left), std::max(touched.last, span.right)};
    bitonal_fill_row_span(image.row(span.top), span.left, span.right, false);
  }
  return touched;
}

bool run_lists_touch(std::span<const run_type> a, std::span<const run_type> b) {
  return std::ranges::any_of(a, [&](const run_type& one) {
    return std::ranges::any_of(b, [&](const run_type& two) {
      return one.row == two.row && one.first <= two.last && two.first <= one.last;
    });
  });
}

}  // namespace eqpx
