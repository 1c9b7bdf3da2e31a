// Lines, marks and fills for images of any depth. Everything is clipped to the image.
#pragma once

#include <array>
#include <random>

#include "engine/core/image.h"

namespace eqpx {

// Reaches `thickness` pixels to either side. It is white in a 1-bit image if red is 128 or more.
struct Pen {
  Rgb color;
  int thickness = 0;
  bool dotted = false;  // Continues a curve with every fourth pixel to the image's edges.
};

// Draws a y = f(x) (kHorizontal) or x = f(y) (kVertical) curve over the positions [from, to).
void image_draw_parabola(MutableImageView image, Axis axis, const tetragon_side_type& curve,
                         double from, double to, const Pen& pen);
void image_draw_line(MutableImageView image, Axis axis, linear_side_type line, double from,
                     double to, const Pen& pen);

// A square that reaches `size` pixels from its centre.
void image_draw_dot(MutableImageView image, Point centre, int size, Rgb color);

void image_draw_rectangle(MutableImageView image, const Rect& rect, int size, Rgb color);
void image_draw_tetragon_sides(MutableImageView image, const tetragon_type& t, const Pen& pen);

// Green sides, and a dot of its own colour on each corner.
void image_draw_tetragon(MutableImageView image, const tetragon_type& t, int thickness,
                         int dot_size);

// The caller seeds the noise, so that a page always comes out the same.
using NoiseSource = std::minstd_rand;

// A disc, each channel varied by -noise to noise - 1. White in a 1-bit image if red is not 0.
void image_fill_circle(MutableImageView image, Point centre, int diameter, Rgb color, Rgb noise,
                       NoiseSource& random);

// A rectangle, its edges clamped to the image, each byte varied by -noise to noise. Both triples
// are in memory order. A colour image gets no noise unless all three amounts are given.
void image_fill_rect_color(MutableImageView image, Rect rect, std::array<uint8_t, 3> bytes,
                           std::array<uint8_t, 3> noise, NoiseSource& random);

// The part of `rect` that lies two pixels inside `page`. These fills and the one above are white in
// a 1-bit image if the first value is over 128.
void image_fill_rect(MutableImageView image, const Rect& rect, const tetragon_type& page,
                     Rgb color);
void image_fill_tetragon(MutableImageView image, const tetragon_type& t, Rgb color);

// Paints the columns `first` to `last` of row `y` as a pen would.
void image_fill_row_span(MutableImageView image, int y, int first, int last, Rgb color);

enum class PixelMatch { kUnsupported = -1, kEqual = 1, kClose = 2, kDifferent = 3 };

// Pixels of 1 or 3 channels differ when some channel does by `threshold` or more.
PixelMatch pixel_compare(int channels, const uint8_t* a, const uint8_t* b, uint8_t threshold);

}  // namespace eqpx
