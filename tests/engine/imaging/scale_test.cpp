/*
 * Compares the scaling routines with slow, plain models of the same arithmetic. A test makes a
 * source image, calls a routine, checks the size and often the dpi of the result, then passes a
 * lambda that derives the level expected at (x, y) in channel c from the source pixels. Successive
 * calls often reuse one result image, so a routine has to replace its old size and contents.
 * Integer division in the models matters, because it fixes how a routine must round.
 */
#include "engine/imaging/scale/scale.h"

#include "engine/imaging/scale/bitonal_scale.h"
#include "engine/imaging/scale/box_fit.h"
#include "engine/imaging/scale/final_scale.h"
#include "engine/imaging/scale/fixed_ratio.h"
#include "tests/engine/imaging/reference.h"

namespace eqpx {
namespace {

// Corners of a Rect are inclusive, hence the - 1: block_of(2, 0, 3) is {6, 0, 8, 2}, the nine
// pixels behind new pixel (2, 0) at a factor of 3.
Rect block_of(int x, int y, int size) {
  return {x * size, y * size, (x + 1) * size - 1, (y + 1) * size - 1};
}

// The first row of a gray image.
std::vector<int> to_vector(ImageView image) {
  std::vector<int> values;
  for (int x = 0; x < image.width(); ++x) values.push_back(level(image, x, 0));
  return values;
}

TEST(Reduce, AveragesWholeAndPartialBlocks) {
  for (const int depth : kByteDepths) {
    const Image source = random_image(format_of(131, 23, depth));
    for (const int factor : {2, 3, 4, 5, 6, 7, 40}) {
      Image result;
      ASSERT_OK(reduce_image(source, factor, result, PartialBlocks::kKeep));
      // 130 / factor + 1 is 131 / factor rounded up, as kKeep gives a partial block a pixel of its
      // own. At factor 40 the 131 columns make 4 pixels, the last from 11 columns.
      EXPECT_EQ(result.format(), source.format()
                                     .sized(130 / factor + 1, 22 / factor + 1)
                                     .at_dpi(300 / factor, 300 / factor));
      EXPECT_TRUE(follows(result, [&](int x, int y, int c) {
        const Rect block = block_of(x, y, factor).clipped_to(source.bounds());
        const int count = block.width() * block.height();
        const bool corner = block.width() < factor && block.height() < factor;
        // Adding count / 2 rounds to nearest, but some partial blocks are truncated instead: at
        // factor 2 those with fewer than 4 pixels, and at factors 5, 7 and 40 those short in both
        // directions when depth is above 8.
        const bool cut = factor == 2 ? count < 4 : corner && depth > 8 && factor > 4 && factor != 6;
        const int sum = sum_over(block, [&](int u, int v) { return level(source, u, v, c); });
        return (sum + (cut ? 0 : count / 2)) / count;
      })) << factor;
      EXPECT_TRUE(depth < 32 || level(result, 1, 0, 3) == kWhite);
    }
    Image result;
    EXPECT_EQ(reduce_image(source, 24, result), Status::kImageParam);
  }
}

TEST(FixedRatios, MatchTheirWeights) {
  for (const int depth : kByteDepths) {
    const Image source = random_image(format_of(71, 11, depth));
    Image result;
    // weights[i][k] is the share of old pixel k in new pixel i of a block.
    const auto weighs = [&](const std::vector<std::vector<int>>& weights, int total) {
      const int to = count_of(weights);
      const int from = count_of(weights[0]);
      return follows(result, [&](int x, int y, int c) {
        // A share in two dimensions is the product of the shares along x and y, so total is the
        // square of a row's sum, 4 * 4 = 16 for the first table. The min calls repeat the last
        // column and row where a block runs past the source: at 1.5, new column 106 averages old
        // columns 70 and 71.
        return sum_over(block_of(x / to, y / to, from),
                        [&](int u, int v) {
                          return weights[x % to][u % from] * weights[y % to][v % from] *
                                 level(source, std::min(u, 70), std::min(v, 10), c);
                        }) /
               total;
      });
    };
    ASSERT_OK(scale_image(source, 0.75, 0.75, result));
    EXPECT_EQ(result.format(), source.format().sized(51, 6).at_dpi(225, 225));
    EXPECT_TRUE(weighs({{3, 1, 0, 0}, {0, 2, 2, 0}, {0, 0, 1, 3}}, 16));
    ASSERT_OK(scale_image(source, 2 / 3.0, 2 / 3.0, result));
    EXPECT_TRUE(weighs({{2, 1, 0}, {0, 1, 2}}, 9));
    ASSERT_OK(scale_image(source, 1.5, 1.5, result));
    EXPECT_EQ(result.format(), source.format().sized(107, 17).at_dpi(450, 450));
    EXPECT_TRUE(weighs({{2, 0}, {1, 1}, {0, 2}}, 4));
    ASSERT_OK(scale_image(source, 2, 2, result));
    EXPECT_TRUE(weighs({{1}, {1}}, 1));
    ASSERT_OK(scale_image(source, 3, 3, result));
    EXPECT_TRUE(weighs({{1}, {1}, {1}}, 1));
  }
}

TEST(AreaResampling, WeighsByTheAreaCovered) {
  for (const int depth : kByteDepths) {
    const Image source = random_image(format_of(37, 32, depth));
    for (const int length : {1, 5, 29, 50, 111}) {
      for (const Axis axis : kBothAxes) {
        Image result;
        ASSERT_OK(resample_by_area(source, axis, length, result));
        const int old_length = source.extent(axis);
        EXPECT_EQ(result.dpi(axis), 300 * length / old_length);
        EXPECT_TRUE(follows(result, [&](int x, int y, int c) {
          int& along = axis == Axis::kHorizontal ? x : y;
          // Each old pixel is cut into length units, so a new pixel covers exactly old_length of
          // them and no fractions arise. From 37 columns to 5, new pixel 1 spans units 37 to 73: 3
          // units of old pixel 7, 5 each of pixels 8 to 13, and 4 of pixel 14.
          const int first_unit = along * old_length;
          int sum = old_length / 2;
          for (int unit = first_unit; unit < first_unit + old_length; ++unit) {
            along = unit / length;
            sum += level(source, x, y, c);
          }
          return sum / old_length;
        }));
      }
    }
  }
}

TEST(ScaleImage, PicksItsRoutineAndReachesExactSizes) {
  const Image source = random_image(format_of(10, 10, 8));
  Image by_four;
  ASSERT_OK(reduce_image(source, 4, by_four));
  Image result;
  ASSERT_OK(scale_image(source, 0.25, 0.25, result));
  EXPECT_TRUE(equal(result, by_four));
  ASSERT_OK(scale_image(source, 0.25, 0.3, result));
  EXPECT_EQ(result.bounds(), (Rect{0, 0, 2, 2}));
  ASSERT_OK(scale_image(source, 1, 2, result));
  Image taller;
  ASSERT_OK(resample_by_area(source, Axis::kVertical, 20, taller));
  EXPECT_TRUE(equal(result, taller));
  EXPECT_EQ(scale_image(source, 0, 1, result), Status::kImageParam);

  const Image row = image_of(format_of(3, 1, 8), [](int x, int, int) { return 100 * x; });
  ASSERT_OK(scale_image(row, 0.6, 1, result));
  // Old pixels are 2 units wide and new ones 3, so the values are (1 + 0 + 0 + 100) / 3 = 33 and
  // (1 + 100 + 200 + 200) / 3 = 167.
  EXPECT_EQ(to_vector(result), (std::vector<int>{33, 167}));
  ASSERT_OK(scale_image(image_of(format_of(2, 1, 8), [](int x, int, int) { return 255 * x; }), 1.5,
                        1, result));
  EXPECT_EQ(to_vector(result), (std::vector<int>{0, 128, 255}));

  const Image page = sprinkled(41, 30, 50);
  ASSERT_OK(scale_image_to_size(page, {.size = 57}, {.factor = 0.5}, result));
  // The width is the 57 asked for, yet the dpi expected is that of a scale to 58 columns: 300 * 58
  // / 41 = 424, where 57 would give 417.
  EXPECT_EQ(result.format(), format_of(57, 15, 1).at_dpi(300 * 58 / 41, 150));
  ASSERT_OK(scale_image_to_size(page, {.size = 57, .factor = 2}, {.size = 9}, result));
  EXPECT_TRUE(result.empty());
}

TEST(BitonalScale, FollowsItsRules) {
  const Image source = sprinkled(77, 19, 45);
  const auto blacks = [&](Rect r) {
    return sum_over(r, [&](int x, int y) { return black_at(source, x, y); });
  };
  Image result;
  ASSERT_OK(subsample_bitonal_by_2(source, result));
  EXPECT_TRUE(follows(result, [&](int x, int y, int) { return level(source, 2 * x, 2 * y); }));
  // Pairs a factor with the black pixels that turn a block black: 2 of 4, 5 of 9, 9 of 16. Exactly
  // half is enough at factor 2 but not at factor 4.
  for (const auto& [n, needed] : {std::pair(2, 2), {3, 5}, {4, 9}}) {
    const int factor = n;
    const int black = needed;
    ASSERT_OK(reduce_bitonal_image(source, factor, result));
    EXPECT_EQ(result.width(), 77 / factor);
    EXPECT_TRUE(follows(result, [&](int x, int y, int) {
      return blacks(block_of(x, y, factor)) >= black ? 0 : 255;
    }));
    ASSERT_OK(enlarge_bitonal_image(source, factor, result, 78 * factor - 1, 19 * factor + 1));
    EXPECT_EQ(result.bounds(), (Rect{0, 0, 78 * factor - 2, 19 * factor}));
    EXPECT_TRUE(follows(result, [&](int x, int y, int) {
      return level(source, std::min(x / factor, 76), std::min(y / factor, 18));
    }));
  }
  ASSERT_OK(enlarge_bitonal_image(source, 3, result, 234, 0));
  EXPECT_EQ(result.width(), 231);
  EXPECT_EQ(reduce_image(source, 2, result), Status::kImageParam);
}

TEST(BoxFit, CentresAndFills) {
  const Image source = make_image(format_of(200, 100, 24), 10);
  Image result;
  ASSERT_OK(scale_image_into_box(source, {100, 100, Rgb{1, 2, 3}, {}, Alignment::kCentre}, result));
  // Halved to 100 x 50, the image takes rows 25 to 74 of the box. Bytes run blue, green, red, so
  // the fill Rgb{1, 2, 3} reads as 3 - c.
  EXPECT_TRUE(follows(result, [](int, int y, int c) { return y >= 25 && y < 75 ? 10 : 3 - c; }));
  EXPECT_EQ(scale_image_into_box(source, {.width = 98, .height = 99, .factor = 0.5}, result),
            Status::kBadWidthHeight);
  ASSERT_OK(scale_image_into_box(source, {.height = 50}, result));
  EXPECT_TRUE(result.empty());
}

TEST(BoxFit, TakesTheFillFromTheBorderOfAStrip) {
  for (const int depth : kAllDepths) {
    const Image strip = make_image(format_of(600, 20, depth), kWhite);
    Image result;
    ASSERT_OK(scale_image_into_box(strip, {300, 300}, result));
    EXPECT_EQ(result.format(), strip.format().sized(300, 300).at_dpi(150, 150));
    EXPECT_TRUE(follows(result, [](int, int, int) { return kWhite; }));
  }
}

TEST(FinalScale, ReachesItsTargets) {
  struct Case {
    // The first three values are height, width and dpi, as {205, 0, 0} yielding 307 x 205 shows.
    // One of them alone scales both axes; with height and width both given, the proportions are
    // free and the dpi is only recorded, as for {77, 303, 99}.
    final_scale_params target;
    int width, height, dpi;
  };
  for (const int depth : kAllDepths) {
    const Image source = random_image(format_of(300, 201, depth));
    for (const Case& test : {Case{{}, 300, 201, 300},
                             {{0, 0, 200, 0.05}, 200, 134, 200},
                             {{0, 0, 294, 0.05}, 294, 196, 294},
                             {{0, 149, 0, 0}, 149, 100, 150},
                             {{205, 0, 0, 0.05}, 307, 205, 300},
                             {{200, 303, 99, 0.05}, 303, 200, 99},
                             {{77, 303, 99, 0.05}, 303, 77, 99},
                             {{203, 500, 99, 0.05}, 500, 203, 99}}) {
      Image result;
      ScaleFactors factors;
      ASSERT_OK(scale_to_final_dpi(source, test.target, result, factors));
      EXPECT_EQ(result.format(),
                source.format().sized(test.width, test.height).at_dpi(test.dpi, test.dpi));
      EXPECT_NEAR(factors.x * 300, test.width, 1.01);
    }
    Image result;
    ASSERT_OK(resize_by_sampling(source, 291, 215, result));
    // Maps the last pixel to the last, 290 to 299, and truncates in between: new column 145 reads
    // old column 149.
    EXPECT_TRUE(follows(result, [&](int x, int y, int c) {
      return level(source, x * 299 / 290, y * 200 / 214, c);
    }));
    EXPECT_EQ(resize_by_sampling(source, 24, 201, result), Status::kBadWidthHeight);
  }
}

}  // namespace
}  // namespace eqpx
