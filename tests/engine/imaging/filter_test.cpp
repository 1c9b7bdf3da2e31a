/*
 * Holds the imaging filters to formulas written out in plain arithmetic. A test draws or
 * randomises a source, runs a filter on it, and usually passes `follows` a lambda that works out
 * the expected level of a pixel from the source alone. The filter under test therefore has no part
 * in its own expected result. Sources that a filter must not change, and destinations that it
 * changes in place, are kept apart by copying first.
 */
#include "engine/imaging/filter/background.h"
#include "engine/imaging/filter/edge_image.h"
#include "engine/imaging/filter/smooth.h"
#include "engine/imaging/filter/window_extrema.h"
#include "tests/engine/imaging/reference.h"

namespace eqpx {
namespace {

// The weight 2 - u * u is 2 in the middle and 1 at either side, so the nine products add up to 16,
// the divisor. The division drops the remainder, and the filter must round the same way. The
// caller keeps (x, y) off the image edge, because neighbours are read without a bounds check.
int blurred(ImageView image, int x, int y, int c) {
  return sum_over(around(0, 0, 1),
                  [&](int u, int v) {
                    return (2 - u * u) * (2 - v * v) * level(image, x + u, y + v, c);
                  }) /
         16;
}

std::array<int, 4> neighbours(ImageView image, int x, int y, int c) {
  return {level(image, x - 1, y, c), level(image, x + 1, y, c), level(image, x, y - 1, c),
          level(image, x, y + 1, c)};
}

TEST(Filters, MatchTheirKernelsInsideACopiedBorder) {
  for (const int depth : kByteDepths) {
    for (const Point size : {Point{67, 9}, {30, 3}, {1, 8}}) {
      const Image source = random_image(format_of(size.x, size.y, depth));
      // Two pixels on each side count as border. At 30 x 3 and 1 x 8 this rectangle turns inside
      // out and contains nothing, so the whole result must equal the source.
      const Rect inner = source.bounds().widened(-2, -2);
      Image result = make_image(source.format());
      ASSERT_OK(blur_3x3_binomial(source, result));
      EXPECT_TRUE(follows(result, [&](int x, int y, int c) {
        return inner.contains(x, y) ? blurred(source, x, y, c) : level(source, x, y, c);
      }));
      for (const int strength : {1, 2, 4}) {
        // Sharpening works in place, so each strength starts again from the untouched source.
        result = image_create_copy(source);
        ASSERT_OK(sharpen_image(result, strength));
        EXPECT_TRUE(follows(result, [&](int x, int y, int c) -> int {
          if (!inner.contains(x, y)) return level(source, x, y, c);
          // The weights add up to `strength`, which keeps flat areas as they are. With centre 100,
          // four neighbours of 90 and strength 2 this gives (600 - 360) / 2 = 120.
          int value = (4 + strength) * level(source, x, y, c);
          for (const int neighbour : neighbours(source, x, y, c)) value -= neighbour;
          return clamp_to_byte(value / strength);
        }));
      }
      EXPECT_EQ(sharpen_image(result, 3), Status::kImageParam);
    }
  }
}

TEST(WindowExtrema, AreThoseOfTheSquareCutAtTheBorder) {
  const Image source = random_image(format_of(23, 17, 8));
  for (const int radius : {0, 2, 30}) {
    Image largest;
    Image smallest;
    ASSERT_OK(max_in_windows(source, radius, largest));
    ASSERT_OK(min_in_windows(source, radius, smallest));
    const auto extreme = [&](int x, int y, auto pick) {
      // With radius 30 the clipped square is the whole 23 x 17 image at every pixel; with radius 0
      // it is the pixel itself.
      const Rect square =
          Rect{x - radius, y - radius, x + radius, y + radius}.clipped_to(source.bounds());
      int value = level(source, x, y);
      for (int v = square.top; v <= square.bottom; ++v)
        for (int u = square.left; u <= square.right; ++u) value = pick(value, level(source, u, v));
      return value;
    };
    EXPECT_TRUE(follows(largest, [&](int x, int y, int) {
      return extreme(x, y, [](int a, int b) { return std::max(a, b); });
    }));
    EXPECT_TRUE(follows(smallest, [&](int x, int y, int) {
      return extreme(x, y, [](int a, int b) { return std::min(a, b); });
    }));
  }
  Image result;
  EXPECT_EQ(max_in_windows(random_image(format_of(5, 5, 24)), 1, result), Status::kImageParam);
}

TEST(EdgeImage, ShowsStepsAndColoursOutOfRange) {
  for (const int depth : kByteDepths) {
    const Image noise = random_image(format_of(67, 9, depth));
    // The ramp and the damped noise reach at most 3 * 66 + 31 = 229, so no level wraps round in a
    // byte.
    const Image source = image_of(
        noise.format(), [&](int x, int y, int c) { return 3 * x + level(noise, x, y, c) / 8; });
    Image edges;
    ASSERT_OK(build_luv_edge_image(source, {100, 90, 80}, {140, 130, 120}, edges));
    EXPECT_TRUE(follows(edges, [&](int x, int y, int c) {
      if (!source.bounds().widened(-1, -1).contains(x, y)) return 255;
      const int own = level(source, x, y, c);
      // Channel 0 is blue, the last value of each colour, hence limits of 80 and 120 that rise by
      // 10 per channel. A blue level of 150 lies 30 above its limit and gives 225, unless a
      // neighbour differs by more.
      int strength = std::max(own - (120 + 10 * c), 80 + 10 * c - own);
      for (const int other : neighbours(source, x, y, c))
        strength = std::max(strength, std::abs(own - other));
      return 255 - strength;
    }));
  }
}

TEST(Descreen, BlursALargeScreenAndSparesASmallOne) {
  const Rect large{40, 40, 239, 239};
  const Rect small{320, 80, 383, 143};
  for (const int depth : {8, 24}) {
    const Image source = image_of(format_of(421, 300, depth), [&](int x, int y, int c) {
      // Where the chequerboard lies, half of the kernel's weight falls on each shade, so blurring
      // yields (8 * 40 + 8 * 220) / 16 = 130. In colour images the other two channels stay flat.
      return (large.contains(x, y) || small.contains(x, y)) && c == 0 && (x + y) % 2 ? 40 : 220;
    });
    Image result = image_create_copy(source);
    ASSERT_OK(smooth_with_component_mask(source, result));
    EXPECT_TRUE(follows(result, [&](int x, int y, int c) {
      return large.widened(8, 8).contains(x, y) ? blurred(source, x, y, c) : level(source, x, y, c);
    }));
  }
}

TEST(BlankPageContent, KeepsWhatContentEnclosesAndLosesTheMargin) {
  const Rect frame{10, 10, 49, 39};
  const Image source = image_of(format_of(61, 50, 24), [&](int x, int y, int) {
    // A frame 6 pixels thick encloses light paper, while the black strip at x < 8 touches the
    // image edge. The mask must be black over frame and enclosed paper alike, starting 3 pixels in
    // from the frame's outer edge, and white over the strip.
    if (frame.contains(x, y) && !frame.widened(-6, -6).contains(x, y)) return 90;
    return x < 8 ? 0 : 230;
  });
  Image mask;
  ASSERT_OK(find_blank_page_content(source, {Rgb::gray(200), Rgb::gray(240), 2}, mask));
  EXPECT_TRUE(follows(
      mask, [&](int x, int y, int) { return frame.widened(-3, -3).contains(x, y) ? 0 : 255; }));
}

TEST(BlankPageContent, APictureMakesAllContent) {
  Image source =
      image_of(format_of(60, 60, 8), [](int x, int, int) { return x / 10 % 2 ? 90 : 230; });
  source.set_dpi(20, 20);
  for (const int percent : {100, 400}) {
    Image mask;
    ASSERT_OK(
        find_blank_page_content(source, {Rgb::gray(200), Rgb::gray(240), 0, true, percent}, mask));
    // Pixel (0, 0) lies in a light stripe of 230, so black there means that more than the dark
    // stripes was taken as content.
    EXPECT_EQ(black_at(mask, 0, 0), percent == 100);
  }
}

TEST(PaintThroughMask, ScalesTheMaskAndStaysInsideIt) {
  const Image mask = sprinkled(333, 4, 50);
  Image image = make_image(format_of(1000, 13, 24), 9);
  paint_color_through_mask(image, mask, {1, 2, 3});
  EXPECT_TRUE(follows(image, [&](int x, int y, int c) {
    // One mask pixel covers 3 x 3 image pixels. Column 999 would map to 333, past the last mask
    // column, and is held at 332. Black mask pixels keep the old level 9.
    return black_at(mask, std::min(x / 3, 332), std::min(y / 3, 3)) ? 9 : 3 - c;
  }));
}

TEST(ScannerBackground, CarriesTheDarkSideUpARampInEveryDirection) {
  for (int direction = 0; direction < 4; ++direction) {
    const auto ramp = [&](int x, int y) {
      // Odd directions run down the image instead of across, and directions 2 and 3 mirror the
      // ramp. Direction 0 gives 50 up to x = 9, then 100, 150, and 200 from x = 12.
      const int across = direction % 2 ? y : x;
      return std::clamp(50 * (direction < 2 ? across - 8 : 14 - across), 50, 200);
    };
    const Image source =
        image_of(format_of(24, 24, 24), [&](int x, int y, int) { return ramp(x, y); });
    Image result = image_create_copy(source);
    ASSERT_OK(fill_scanner_background(source, {40, 30, 10}, result));
    EXPECT_TRUE(follows(result, [&](int x, int y, int) {
      // Just the step of 100 next to the dark side drops to 50; 150 stays. Near both ends of that
      // line, outside 3 to 18, nothing changes.
      return ramp(x, y) == 100 && Interval{3, 18}.contains(direction % 2 ? x : y) ? 50 : ramp(x, y);
    })) << direction;
  }
}

}  // namespace
}  // namespace eqpx
