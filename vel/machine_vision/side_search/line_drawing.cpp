/*
 * Walks along the whole axis of the image and paints a bar across the line at each position that
 * is in the solid stretch or, for a dotted pen, on a dot outside it.
 */
#include "vel/machine_vision/side_search/line_drawing.h"

namespace tavex::vel::machine_vision {

void draw_line(cv::Mat& image, Axis axis, linear_side_type line, double from, double to,
               const LinePen& pen) {
  constexpr int kDotSpacing = 4;
  const bool level = axis == Axis::kHorizontal;
  const int length = level ? image.cols : image.rows;
  const int breadth = level ? image.rows : image.cols;
  const int start = std::clamp(numeric::truncate(from), 0, length);
  const int stop = std::clamp(numeric::truncate(to), 0, length);
  for (int position = 0; position < length; ++position) {
    // With a length of 20 and a stretch from 6 to 10, the dots fall on 0 and 4, then on 10, 14 and
    // 18.
    const bool is_dot = (position < start && position % kDotSpacing == 0) ||
                        (position >= stop && (position - stop) % kDotSpacing == 0);
    if (!(position >= start && position < stop) && !(pen.dotted && is_dot)) continue;
    const int centre = numeric::truncate(numeric::line_at(line, position));
    // Only the bar is clipped, not its centre: a centre at -1 with a half width of 2 still paints
    // 0 and 1.
    const int last = std::min(centre + pen.half_width, breadth - 1);
    for (int i = std::max(centre - pen.half_width, 0); i <= last; ++i) {
      (level ? image.ptr(i)[position] : image.ptr(position)[i]) = pen.value;
    }
  }
}

}  // namespace tavex::vel::machine_vision
