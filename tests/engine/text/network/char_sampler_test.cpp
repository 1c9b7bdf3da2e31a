/*
 * Checks how a character box becomes a 24 by 24 grid: turned clockwise, scaled by area into the
 * middle 20 by 20 cells, and bordered by two cells of zeros unless the surround is asked for.
 * Expected cells are worked out by hand or summed directly from the pixels.
 */
#include "engine/text/network/char_sampler.h"

#include <gtest/gtest.h>

#include "engine/core/bits.h"
#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

int cell(const CharGrid& grid, int row, int column) { return grid[row * kGridSide + column]; }

TEST(CharSampler, TurnsClockwiseAndCentres) {
  Image image = make_image({10, 20, 1}, kWhite);
  set_black(image.row(3), 1);
  CharGrid grid{};
  const SampledExtent extent = sample_char_box_bitonal(image, image.bounds(), 20, grid);
  EXPECT_EQ(extent.rows, 10);
  EXPECT_EQ(extent.columns, 20);
  // The pixel at x = 1, y = 3 goes to row 2 + 5 + x and column 21 - y; 2 is the border, and 5
  // centres ten rows in twenty.
  EXPECT_EQ(cell(grid, 2 + 5 + 1, 21 - 3), 255);
  EXPECT_EQ(std::ranges::count(grid, 0), 575);

  grid = {};
  sample_char_box_bitonal(image, image.bounds(), 20, grid, FitMode::kWidth);
  // Fitting the width doubles the scale, so the pixel covers 2 by 2 cells, and columns beyond the
  // twentieth are cut off.
  EXPECT_EQ(cell(grid, 2 + 2, 21 - 6), 255);
  EXPECT_EQ(std::ranges::count(grid, 255), 4);
}

TEST(CharSampler, WeighsByAreaAtEveryScale) {
  for (int side : {1, 7, 19, 20, 33, 40, 150}) {
    const Image image = test_support::random_image({side + 3, side + 2}, side);
    const CharGrid grid = sample_char_grid(image, {3, 2, side + 2, side + 1});
    // In units of which a pixel has 20 and a cell `side`.
    std::array<int64_t, 400> sums{};
    for (int y = 0; y < 20 * side; ++y) {
      for (int x = 0; x < 20 * side; ++x) {
        sums[x / side * 20 + y / side] += image.row(2 + y / 20)[3 + x / 20];
      }
    }
    for (int i = 0; i < 400; ++i) {
      ASSERT_EQ(cell(grid, 2 + i / 20, 21 - i % 20), sums[i] / side / side) << side << ' ' << i;
    }
  }
}

TEST(CharSampler, ClampsBoxesAndSurvivesHugeOnes) {
  const Image black = make_image({4000, 4000, 1}, kBlack);
  EXPECT_EQ(std::ranges::count(sample_char_grid(black, {-9, -9, 5000, 5000}), 255), 400);
  EXPECT_EQ(std::ranges::count(sample_char_grid(black, {9, 9, 3, 3}), 0), 576);
}

TEST(CharSampler, StretchesAtMostFourfoldAndInvertsBrightGrids) {
  // The stretched window spans at least 64 levels and starts at 191 at the latest. For 250 and 223
  // that gives (250 - 191) * 255 / 64 = 235 and (223 - 191) * 255 / 64 = 127.
  const struct {
    uint8_t ground, mark;
    GridOptions options;
    int expected_ground, expected_mark;
  } cases[] = {
      {40, 200, {.stretch = true}, 0, 255},    {100, 116, {.stretch = true}, 0, 63},
      {250, 223, {.stretch = true}, 235, 127}, {200, 40, {.stretch = true, .invert = true}, 0, 255},
      {200, 40, {.invert = true}, 200, 40},
  };
  for (const auto& test : cases) {
    Image image = make_image({20, 20}, test.ground);
    image.row(0)[0] = test.mark;
    const CharGrid grid = sample_char_grid(image, image.bounds(), test.options);
    EXPECT_EQ(cell(grid, 10, 10), test.expected_ground);
    EXPECT_EQ(cell(grid, 2, 21), test.expected_mark);
    EXPECT_EQ(cell(grid, 0, 0), 0);
  }
}

TEST(CharSampler, TheSurroundFillsTheWholeGrid) {
  const Image image = test_support::random_image({60, 60});
  CharGrid expected{};
  sample_char_box_gray(image, {8, 8, 32, 32}, kGridSide, expected);
  EXPECT_EQ(sample_char_grid(image, {10, 10, 29, 29}, {.with_surround = true}), expected);
}

}  // namespace
}  // namespace eqpx
