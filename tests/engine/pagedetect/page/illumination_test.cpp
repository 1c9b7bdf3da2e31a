#include "engine/pagedetect/page/illumination.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/rectify/page_warp.h"
#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

bool same_bytes(ImageView a, ImageView b) {
  if (a.format() != b.format()) return false;
  for (int y = 0; y < a.height(); ++y) {
    if (std::memcmp(a.row(y), b.row(y), a.row_bytes()) != 0) return false;
  }
  return true;
}

// Surfaces steep enough to push some bytes past 0 and 255, on a size that leaves rows and columns
// outside the cells.
Vector<PaperLevel> sloped_levels(int channels) {
  Vector<PaperLevel> levels;
  for (int channel = 0; channel < channels; ++channel) {
    levels.push_back({{{1e-3, -2e-3, 5e-4, 4.0 - channel, -3.1, 90.0 + channel}}, 150.0});
  }
  return levels;
}

TEST(Illumination, CorrectingIntoACopyLeavesTheSourceAndMatchesInPlace) {
  for (const ImageFormat format :
       {ImageFormat{61, 47, 24, 3}, ImageFormat{61, 47, 24, 4}, ImageFormat{62, 46, 8, 1}}) {
    const Image source = test_support::random_image(format, 7);
    const Vector<PaperLevel> levels = sloped_levels(format.bits / 8);
    Image in_place = image_create_copy(source);
    correct_illumination(levels, 75, in_place, in_place);
    Image copy = make_image(format);
    correct_illumination(levels, 75, source, copy);
    EXPECT_TRUE(same_bytes(copy, in_place)) << format.channels;
    EXPECT_FALSE(same_bytes(copy, source)) << format.channels;
  }
}

// The warp may correct what it reads instead of reading a corrected copy; the bytes must agree,
// for a turn that moves the rows read up and down the source and samples its uncorrected edges,
// and for a shift whose first row lies between -1 and 0, sampled though above the image.
TEST(Illumination, AWarpCorrectingAsItReadsMatchesOneOfACorrectedCopy) {
  const double turn = 0.2;
  const Homography turned = {
      {{std::cos(turn), -std::sin(turn), 8.5}, {std::sin(turn), std::cos(turn), -6.25}, {0, 0, 1}}};
  const Homography shifted = {{{1, 0, 0.25}, {0, 1, -0.5}, {0, 0, 1}}};
  for (const auto& [format, homography] : {std::pair{ImageFormat{61, 47, 24, 3}, turned},
                                           {ImageFormat{61, 47, 24, 4}, turned},
                                           {ImageFormat{62, 46, 8, 1}, turned},
                                           {ImageFormat{61, 47, 24, 3}, shifted}}) {
    const Image source = test_support::random_image(format, 11);
    const Vector<PaperLevel> levels = sloped_levels(format.bits / 8);
    Image corrected = make_image(format);
    correct_illumination(levels, 75, source, corrected);
    const CellCorrections cells = illumination_cell_corrections(levels, 75, source);

    WarpFrame frame = {60, 50, {1, 2, 3}};
    Image from_copy, while_reading;
    ASSERT_EQ(rectangularize_image_projective(corrected, frame, homography, from_copy),
              Status::kOk);
    frame.corrections = &cells;
    ASSERT_EQ(rectangularize_image_projective(source, frame, homography, while_reading),
              Status::kOk);
    EXPECT_TRUE(same_bytes(from_copy, while_reading)) << format.channels;

    CorrectedRows rows(source, cells);
    rows.correct_rows([](int y) { return y % 4 == 1; });
    for (int y = 1; y < format.height; y += 4) {
      EXPECT_EQ(std::memcmp(rows.view().row(y), corrected.row(y), source.row_bytes()), 0) << y;
    }
  }
}

TEST(Illumination, CellsMoveByTheirShareOfTheDeviationRoundedDown) {
  struct {
    double above_mean;
    uint8_t level;
    uint8_t corrected;
  } cases[] = {
      {10.7, 100, 92},    // Deviation 10, 7.5 levels off, rounded down to 8.
      {10.7, 5, 0},       // Clamped at black.
      {-20.0, 100, 115},  // Deviation -20.5 truncates to -20.
      {-20.0, 250, 255},  // Clamped at white.
      {0.6, 100, 100},    // Deviation 0.
  };
  for (const auto& c : cases) {
    Image image = make_image({8, 8, 8, 1}, c.level);
    const PaperLevel level = {{{0, 0, 0, 0, 0, 120 + c.above_mean}}, 120};
    correct_illumination({&level, 1}, 75, image, image);
    EXPECT_EQ(image.row(0)[0], c.corrected) << c.above_mean << " " << int{c.level};
    EXPECT_EQ(image.row(5)[5], c.corrected);
    EXPECT_EQ(image.row(6)[0], c.level) << "rows outside the cells are left";
    EXPECT_EQ(image.row(0)[6], c.level) << "columns outside the cells are left";
  }
}

}  // namespace
}  // namespace eqpx
