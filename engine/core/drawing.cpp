#include "engine/core/drawing.h"

#include <cmath>
#include <cstring>

#include "engine/core/bits.h"

namespace eqpx {
namespace {

using Bytes = std::array<uint8_t, 3>;

constexpr int kDotSpacing = 4;
constexpr int kPageInset = 2;

// The bytes of a pixel in memory order.
Bytes bytes_of(const ImageBase& image, Rgb color) {
  return image.channels() > 1 ? Bytes{color.blue, color.green, color.red} : Bytes{color.red};
}

// The fills draw the line between black and white one level higher than a pen does.
Rgb fill_color(const ImageBase& image, Rgb color) {
  return image.is_bitonal() ? Rgb::gray(color.red > 128 ? kWhite : kBlack) : color;
}

void paint_rect(MutableImageView image, Rect rect, Rgb color) {
  rect = rect.clipped_to(image.bounds());
  for (int y = rect.top; y <= rect.bottom; ++y) {
    image_fill_row_span(image, y, rect.left, rect.right, color);
  }
}

// Paints a span inside a gray or colour image. An amount n varies a byte from -n to n - 1 +
// `extra`.
void paint_noisy_span(MutableImageView image, int y, Interval columns, Bytes bytes, Bytes noise,
                      int extra, NoiseSource& random) {
  const int channels = std::min(image.channels(), 3);
  for (int x = columns.first; x <= columns.last; ++x) {
    uint8_t* pixel = image.pixel(x, y);
    for (int c = 0; c < channels; ++c) {
      const int amount = noise[c];
      const int offset = amount ? static_cast<int>(random() % (2 * amount + extra)) - amount : 0;
      pixel[c] = clamp_to_byte(bytes[c] + offset);
    }
  }
}

}  // namespace

void image_fill_row_span(MutableImageView image, int y, int first, int last, Rgb color) {
  first = std::max(first, 0);
  last = std::min(last, image.width() - 1);
  if (y < 0 || y >= image.height() || last < first) return;
  if (image.is_bitonal()) {
    bitonal_fill_row_span(image.row(y), first, last, color.red >= 128);
  } else if (image.channels() == 1) {
    std::memset(image.row(y) + first, color.red, last - first + 1);
  } else {
    const Bytes bytes = bytes_of(image, color);
    for (int x = first; x <= last; ++x) std::memcpy(image.pixel(x, y), bytes.data(), bytes.size());
  }
}

void image_draw_parabola(MutableImageView image, Axis axis, const tetragon_side_type& curve,
                         double from, double to, const Pen& pen) {
  const auto paint = [&](int first, int end, int step) {
    for (int along = first; along < end; along += step) {
      const int across = truncate(side_at(curve, along));
      const Rect stroke = {along, across - pen.thickness, along, across + pen.thickness};
      paint_rect(image, axis == Axis::kHorizontal ? stroke : stroke.transposed(), pen.color);
    }
  };
  const int length = image.extent(axis);
  const int first = std::clamp(truncate(from), 0, length);
  const int end = std::clamp(truncate(to), 0, length);
  paint(first, end, 1);
  if (pen.dotted) {
    paint(0, first, kDotSpacing);
    paint(end, length, kDotSpacing);
  }
}

void image_draw_line(MutableImageView image, Axis axis, linear_side_type line, double from,
                     double to, const Pen& pen) {
  image_draw_parabola(image, axis, {0, line.slope, line.offset}, from, to, pen);
}

void image_draw_dot(MutableImageView image, Point centre, int size, Rgb color) {
  paint_rect(image, Rect{centre.x, centre.y, centre.x, centre.y}.widened(size, size), color);
}

void image_draw_rectangle(MutableImageView image, const Rect& rect, int size, Rgb color) {
  for (Side side : kAllSides) {
    const int position = at(rect, side);
    if (position < 0 || position >= image.extent(other(axis_of(side)))) continue;
    Rect edge = rect.clipped_to({0, 0, image.width(), image.height()});
    at(edge, opposite(side)) = position;
    if (!edge.empty()) paint_rect(image, edge.widened(size, size), color);
  }
}

void image_draw_tetragon_sides(MutableImageView image, const tetragon_type& t, const Pen& pen) {
  for (Side side : kAllSides) {
    auto [from, to] = side_ends(t, side);
    if (is_vertical(side)) from = transposed(from), to = transposed(to);
    image_draw_line(image, axis_of(side), line_of_side(t, side), from.x, to.x,
                    {pen.color, pen.thickness});
  }
}

void image_draw_tetragon(MutableImageView image, const tetragon_type& t, int thickness,
                         int dot_size) {
  constexpr Rgb kCornerColors[] = {{255, 0, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}};
  image_draw_tetragon_sides(image, t, {{0, 255, 0}, thickness});
  for (size_t i = 0; i < kCorners.size(); ++i) {
    const double_point_type corner = t.*kCorners[i];
    image_draw_dot(image, {truncate(corner.x), truncate(corner.y)}, dot_size, kCornerColors[i]);
  }
}

void image_fill_circle(MutableImageView image, Point centre, int diameter, Rgb color, Rgb noise,
                       NoiseSource& random) {
  const int radius = diameter / 2;
  const int bottom = std::min(centre.y + radius, image.height() - 1);
  for (int y = std::max(centre.y - radius, 0); y <= bottom; ++y) {
    const int reach = true_int(std::sqrt(square<double>(radius) - square<double>(y - centre.y)));
    const Interval columns = {std::max(centre.x - reach, 0),
                              std::min(centre.x + reach, image.width() - 1)};
    if (image.is_bitonal()) {
      bitonal_fill_row_span(image.row(y), columns.first, columns.last, color.red != 0);
    } else {
      paint_noisy_span(image, y, columns, bytes_of(image, color), bytes_of(image, noise), 0,
                       random);
    }
  }
}

void image_fill_rect_color(MutableImageView image, Rect rect, Bytes bytes, Bytes noise,
                           NoiseSource& random) {
  if (image.is_bitonal()) return bitonal_fill_rect(image, rect, bytes[0] > 128);
  if (image.channels() > 1 && std::ranges::count(noise, 0) > 0) noise = {};
  rect = rect.clamped_to(image.bounds());
  for (int y = rect.top; y <= rect.bottom; ++y) {
    paint_noisy_span(image, y, rect.columns(), bytes, noise, 1, random);
  }
}

void image_fill_rect(MutableImageView image, const Rect& rect, const tetragon_type& page,
                     Rgb color) {
  const int bottom = std::min(rect.bottom, image.height() - 1);
  for (int y = std::max(rect.top, 0); y <= bottom; ++y) {
    const Interval span = tetragon_span_at_row(y, page);
    if (span.first >= image.width() || span.last < 0) continue;
    const Interval inside = {span.first + kPageInset, span.last - kPageInset};
    const int first = std::max(inside.first, std::min(rect.left, inside.last));
    const int least_last = image.is_bitonal() ? inside.first : first + kPageInset;
    const int last = std::max(least_last, std::min(rect.right, inside.last));
    image_fill_row_span(image, y, first, last, fill_color(image, color));
  }
}

void image_fill_tetragon(MutableImageView image, const tetragon_type& t, Rgb color) {
  const int top = std::max(truncate(std::min(t.top_left.y, t.top_right.y) - 0.5), 0);
  const int bottom =
      std::min(round_half_up(std::max(t.bottom_left.y, t.bottom_right.y)), image.height() - 1);
  for (int y = top; y <= bottom; ++y) {
    const Interval span = tetragon_span_at_row(y, t);
    image_fill_row_span(image, y, span.first, span.last, fill_color(image, color));
  }
}

PixelMatch pixel_compare(int channels, const uint8_t* a, const uint8_t* b, uint8_t threshold) {
  if (channels != 1 && channels != 3) return PixelMatch::kUnsupported;
  int largest = 0;
  for (int c = 0; c < channels; ++c) largest = std::max(largest, std::abs(a[c] - b[c]));
  if (largest == 0) return PixelMatch::kEqual;
  return largest >= threshold ? PixelMatch::kDifferent : PixelMatch::kClose;
}

}  // namespace eqpx
