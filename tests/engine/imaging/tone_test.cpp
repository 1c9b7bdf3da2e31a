/*
 * Checks the tone routines by recomputing expected levels in lambdas, or by reading a few points
 * of a one-row ramp. Conversions are also run there and back, where the outcome must equal the
 * source. The local contrast test uses the routine's own marks to predict its output, so wrong
 * marks can fail both checks.
 */
#include "engine/imaging/tone/convert.h"
#include "engine/imaging/tone/curves.h"
#include "engine/imaging/tone/local_contrast.h"
#include "tests/engine/imaging/reference.h"

namespace eqpx {
namespace {

TEST(Convert, WeighsThresholdsAndExpands) {
  for (const int depth : {24, 32}) {
    const Image color = random_image(format_of(203, 5, depth));
    Image gray = make_image(color.format().as_gray());
    for (const GrayWeights w : {GrayWeights{2, 11, 3}, {4, 7, 5}, {0, 0, 1}, {29, 150, 77}, {}}) {
      ASSERT_OK(convert_to_gray_weighted(color, w, gray));
      EXPECT_TRUE(follows(gray, [&](int x, int y, int) {
        const uint8_t* p = color.pixel(x, y);
        return (w.blue * p[0] + w.green * p[1] + w.red * p[2]) / (w.blue + w.green + w.red);
      }));
    }
    EXPECT_EQ(convert_to_gray_weighted(color, {0, 0, 0}, gray), Status::kImageParam);

    Image bitonal;
    // gray still holds the result of the default weights, the last in the loop, so this check
    // needs the threshold to weigh colours the same way and the refused call above to have left
    // gray alone.
    ASSERT_OK(threshold_image_fixed(color, 128, bitonal));
    EXPECT_TRUE(
        follows(bitonal, [&](int x, int y, int) { return level(gray, x, y) < 128 ? 0 : 255; }));
    Image expanded = make_image(color.format());
    ASSERT_OK(expand_bitonal_to_gray(bitonal, expanded));
    EXPECT_TRUE(equal(expanded, bitonal));
    merge_color_planes(split_color_planes(color), expanded);
    EXPECT_TRUE(equal(expanded, color));
    Image other = make_image(format_of(203, 5, 56 - depth));
    copy_inverted_pixels(color, other);
    invert_image(other, other);
    EXPECT_TRUE(equal(other, color));
  }
}

// Column number and level are the same, so after a curve is applied level(image, v, 0) is the
// output for input v.
Image ramp() {
  return image_of(format_of(256, 1, 8), [](int x, int, int) { return x; });
}

TEST(ToneCurves, DarkenAndBrightenInsideTheRectangle) {
  Image darker = ramp();
  apply_intensity_curve_to_rect(darker, 30, 80, Rect{-5, 0, 200, 9});
  EXPECT_NEAR(level(darker, 192, 0), 63, 2);
  EXPECT_EQ(level(darker, 224, 0), 224);
  Image brighter = ramp();
  apply_intensity_curve_to_rect(brighter, 500, -500);
  EXPECT_NEAR(level(brighter, 255 - 224, 0), 255 - 81, 2);
}

TEST(ToneCurves, StretchSaturatesAboveTheBrightest) {
  Image image = ramp();
  stretch_tone_to_brightest(image, 200);
  // Up to 191 levels are scaled by 172 / 191, so 100 becomes 90. Above it the line is 172 + 28 *
  // (v - 191) / 9, which meets 200 at 200; 220 would give 262 and is held at 255.
  for (const auto& [from, to] :
       {std::pair(100, 90), {190, 171}, {191, 172}, {200, 200}, {220, 255}}) {
    EXPECT_EQ(level(image, from, 0), to);
  }
  Image unchanged = ramp();
  stretch_tone_to_brightest(unchanged, 64);
  EXPECT_TRUE(equal(unchanged, ramp()));
  // Fourth bytes too: 63 and 213.
  Image bytes =
      image_of(format_of(3, 2, 32), [](int x, int y, int c) { return 90 * y + 60 * x + c; });
  stretch_tone_to_brightest(bytes, 200);
  EXPECT_EQ(bytes.row(0)[4 * 1 + 3], 63 * 172 / 191);
  EXPECT_EQ(bytes.row(1)[4 * 2 + 3], 172 + 28 * (213 - 191) / 9);
}

int edge_magnitude(ImageView gray, int x, int y) {
  const auto gradient = [&](bool across) {
    // Sums a 3 x 3 neighbourhood with weights 1, 2, 1 on either side of the pixel, after clearing
    // the lowest bit of each level. A vertical step from 0 to 100 gives 400 across and 0 down, so
    // a magnitude of 200.
    return std::abs(sum_over(around(0, 0, 1), [&](int u, int v) {
      return (level(gray, x + u, y + v) & 254) * (across ? u * (2 - v * v) : v * (2 - u * u));
    }));
  };
  return (gradient(true) + gradient(false)) / 2;
}

TEST(LocalContrast, ThresholdsBusyPixelsByTheirWindow) {
  const Image noise = random_image(format_of(45, 30, 8));
  const Image gray =
      image_of(noise.format(), [&](int x, int y, int) { return 90 + level(noise, x, y) * x / 90; });
  Image output = make_image(gray.format().as_bitonal());
  Image marks = make_image(gray.format(), 7);
  ASSERT_OK(threshold_local_contrast(gray, {900, 100, 60}, output, marks));
  const Rect examined{0, 3, 44, 25};
  EXPECT_TRUE(follows(marks, [&](int x, int y, int) {
    if (!examined.widened(-3, 0).contains(x, y)) return examined.contains(x, y) ? 0 : 7;
    const auto edge = [&](int u, int v) { return edge_magnitude(gray, u, v); };
    return sum_over(around(x, y, 2), edge) > 1800 ? 255 : 0;
  }));
  EXPECT_TRUE(follows(output, [&](int x, int y, int) {
    int limit = examined.contains(x, y) ? 100 : 99;
    if (level(marks, x, y) == 255) {
      std::vector<int> window;
      for (int i = 0; i < 49; ++i) window.push_back(level(gray, x - 3 + i % 7, y - 3 + i / 7));
      const auto [low, high] = std::ranges::minmax(window);
      // The limit lies between the darkest and brightest of the 7 x 7 window. For low 100 and high
      // 200 the share is 60 + 100 - 46 = 114, so the limit is 100 + 100 * 114 / 256 = 144.
      limit = low + (high - low) * (60 + low - 60 * low / 128) / 256;
    }
    return level(gray, x, y) <= limit ? 0 : 255;
  }));
}

TEST(LocalContrast, SnapsTheRampOfAColourEdge) {
  const auto step = [](int x, int, int c) { return (x < 10 ? 20 : x == 10 ? 150 : 200) + c; };
  const Image color = image_of(format_of(20, 12, 24), step);
  Image output = make_image(color.format());
  ASSERT_OK(threshold_local_contrast(color, {100}, output));
  // Only the middle column of the ramp changes, from 150 to the 200 of its right neighbour, and
  // only in rows 3 to 7; the rows near the top and bottom stay as they were.
  EXPECT_TRUE(follows(
      output, [&](int x, int y, int c) { return step(x + (x == 10 && y >= 3 && y < 8), y, c); }));
}

}  // namespace
}  // namespace eqpx
