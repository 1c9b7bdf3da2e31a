/*
 * Checks that create_luv_diff_mask paints black the outermost pixels of a document that differs
 * from its surroundings, within the corridor it is given, and leaves the rest white.
 */
#include "engine/codeline/sides/side_mask.h"

#include <gtest/gtest.h>

#include "tests/engine/support/images.h"

namespace eqpx::sidesearch {
namespace {

TEST(SideMask, MarksTheLastPixelsOfTheDocument) {
  cv::Mat scene(40, 40, CV_8UC4, cv::Scalar::all(30));
  scene(cv::Rect(10, 12, 20, 16)) = cv::Scalar(200, 220, 240);
  const Image image = test_support::to_image(scene);
  const PerSide<Rect> edges = {
      {10, 12, 10, 27}, {29, 12, 29, 27}, {10, 12, 29, 12}, {10, 27, 29, 27}};
  for (Side side : kAllSides) {
    linear_tetragon_sides_type half = {{0, 0}, {0, 39}, {0, 0}, {0, 39}};
    // Ends the corridor at the middle, so that of two opposite edges only the wanted one lies
    // inside.
    at(half, opposite(side)).offset = 20;
    const Image mask = create_luv_diff_mask(image, {40, 40, 1, half}, side, 250);
    for (int i = 0; i < 40 * 40; ++i) {
      ASSERT_EQ(mask.row(i / 40)[i % 40] == kBlack, edges[side].contains(i % 40, i / 40)) << i;
    }
  }
}

TEST(SideMask, LeavesUnmeasuredPixelsWhiteWhenEveryMeasuredOneIsAnEdge) {
  cv::Mat scene(10, 20, CV_8UC3, cv::Scalar::all(200));
  scene(cv::Rect(0, 6, 10, 4)) = cv::Scalar::all(190);
  scene(cv::Rect(10, 6, 10, 4)) = cv::Scalar::all(20);
  // The corridor holds row 5 alone, the last light row. Below it the brightness drops by 10 on the
  // left and by 180 on the right.
  const CorridorRows row_five(20, 10, 1, {{0, 0}, {0, 19}, {0, 4.6}, {0, 5.4}});
  const Image mask =
      create_luv_diff_mask(test_support::to_image(scene), row_five, Side::kBottom, 250);
  EXPECT_EQ(mask.row(5)[15], kBlack);
  EXPECT_EQ(mask.row(5)[0], kWhite);
}

}  // namespace
}  // namespace eqpx::sidesearch
