// Checks an image against a plain rule for each of its pixels.
#pragma once

#include <gtest/gtest.h>

#include <random>

#include "engine/core/bits.h"
#include "tests/engine/support/images.h"

namespace eqpx {

using test_support::from_sketch;
using test_support::random_image;
using test_support::Sketch;
using test_support::to_sketch;

// 1, 8, 24 or 32 bits for each pixel.
constexpr ImageFormat format_of(int width, int height, int depth) {
  // A depth of 32 becomes 24 bits in four channels: the fourth byte is carried along but does not
  // count as colour. A depth of 1 would give 0 channels by division and is raised to 1.
  return {width, height, std::min(depth, 24), std::max(depth / 8, 1), 300, 300};
}

inline constexpr int kByteDepths[] = {8, 24, 32};
inline constexpr int kAllDepths[] = {1, 8, 24, 32};

// 0 or 255 in a 1-bit image.
inline int level(ImageView image, int x, int y, int channel = 0) {
  if (image.is_bitonal()) return is_white(image.row(y), x) ? kWhite : kBlack;
  return image.pixel(x, y)[channel];
}

// Outside is white.
inline bool black_at(ImageView image, int x, int y) {
  // The bounds test must come first, because a row outside the image must not be read.
  return image.bounds().contains(x, y) && is_black(image.row(y), x);
}

// The rule runs row by row, then by column and channel, an order that random rules depend on. In
// 1-bit images any value but 0 is white; elsewhere values outside a byte wrap, so -1 becomes 255.
template <class Rule>
Image image_of(const ImageFormat& format, Rule rule) {
  Image image = make_image(format, kWhite);
  for (int y = 0; y < format.height; ++y) {
    for (int x = 0; x < format.width; ++x) {
      for (int c = 0; c < format.channels; ++c) {
        if (image.is_bitonal()) {
          set_pixel(image.row(y), x, rule(x, y, c) != 0);
        } else {
          image.pixel(x, y)[c] = static_cast<uint8_t>(rule(x, y, c));
        }
      }
    }
  }
  return image;
}

// The same seed gives the same image everywhere, as the standard fixes the output of mt19937. A
// share of 0 leaves all white and 100 makes all black.
inline Image sprinkled(int width, int height, unsigned black_percent, unsigned seed = 1) {
  std::mt19937 random(seed);
  return image_of(format_of(width, height, 1),
                  [&](int, int, int) { return random() % 100 >= black_percent; });
}

// `rule(x, y, channel)` gives the level of each of the first three channels.
template <class Rule>
testing::AssertionResult follows(ImageView image, Rule rule) {
  // Without this check an image with no pixels would pass, as the loops would compare nothing.
  if (image.empty()) return testing::AssertionFailure() << "empty image";
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      for (int c = 0; c < std::min(image.channels(), 3); ++c) {
        if (const int expected = rule(x, y, c); level(image, x, y, c) != expected) {
          return testing::AssertionFailure()
                 << level(image, x, y, c) << " instead of " << expected << " at (" << x << ", " << y
                 << ") in channel " << c << " of " << image.channels() << ", " << image.bits()
                 << " bits";
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

// `expected` needs as many of the first three channels as `image`, since it is read at the same
// channel numbers. Two empty images do not count as equal.
inline testing::AssertionResult equal(ImageView image, ImageView expected) {
  if (image.bounds() != expected.bounds()) return testing::AssertionFailure() << "sizes differ";
  return follows(image, [&](int x, int y, int c) { return level(expected, x, y, c); });
}

// Adds up `term(x, y)` over a rectangle.
template <class Term>
int sum_over(const Rect& area, Term term) {
  int sum = 0;
  // Both edges of a rectangle are included, and one turned inside out sums to 0.
  for (int y = area.top; y <= area.bottom; ++y) {
    for (int x = area.left; x <= area.right; ++x) sum += term(x, y);
  }
  return sum;
}

constexpr Rect around(int x, int y, int reach) { return Rect{x, y, x, y}.widened(reach, reach); }

}  // namespace eqpx
