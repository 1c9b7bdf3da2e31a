/*
 * Exercises the search for a cheque's four edges in two ways. Without a code line, a painted scene
 * goes through detect_check_boundaries, and the corners that come back in check_info_type are held
 * against the true ones. With a code line no image is searched: a made-up band calibrates a
 * CodeLineRuler, and select_front_check_sides then picks from ready-made candidate lines, so
 * calibration has to come first.
 */
#include "engine/codeline/sides/cheque_sides.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "engine/codeline/sides/front_sides.h"
#include "numeric/distance.h"
#include "tests/engine/support/images.h"
#include "tests/support/scenes.h"

namespace eqpx::sidesearch {
namespace {

using namespace test_support;

// 8.5 x 3.5 inches at 100 dpi, with a printed frame inside its edges.
cv::Mat framed_cheque() {
  cv::Mat cheque(350, 850, CV_8UC3, cv::Scalar(225, 235, 240));
  cv::rectangle(cheque, cv::Rect(30, 20, 790, 310), cv::Scalar(90, 60, 60), 3);
  return cheque;
}

struct Found {
  Status status = Status::kOk;
  check_info_type info{};
};

// The size goes in through info as a hint, and the settled size comes back in the same fields. The
// band passed is empty, so the edges have to be found from the picture alone.
Found find_without_code_line(const cv::Mat& scene, ChequeSize size = {}) {
  Found found;
  found.info.check_height = size.height;
  found.info.check_width = size.width;
  tetragon_sides_type sides;
  found.status =
      detect_check_boundaries(to_image(scene), init_check_settings(), {}, found.info, sides);
  return found;
}

TEST(ChequeBack, WalksPastAPrintedFrameToThePapersEdge) {
  for (double degrees : {0, -4, 6}) {
    const Scene scene = lay_on_desk(framed_cheque(), degrees, 60);
    // The hint is a little off; the width reported below must still be 8.5.
    const Found found = find_without_code_line(scene.image, {.width = 8.45});
    ASSERT_OK(found.status);
    for (int i = 0; i < 4; ++i) {
      const Position truth = {scene.corners[i].x, scene.corners[i].y};
      // The frame lies 30 pixels inside the paper at the sides and 20 at top and bottom, so a
      // corner taken from it would miss by about 36.
      EXPECT_LT(length_of(found.info.check_tetragon.*kCorners[i], truth), 12)
          << degrees << ' ' << i;
    }
    EXPECT_EQ(found.info.check_height, 3.5);
    EXPECT_EQ(found.info.check_width, 8.5);
    EXPECT_NEAR(found.info.dpi, 100, 8);
  }
}

TEST(ChequeBack, RunsToTheBorderWhereThePaperLeavesTheImage) {
  for (Side side : {Side::kLeft, Side::kRight}) {
    cv::Mat scene(450, 880, CV_8UC3, cv::Scalar::all(60));
    scene(cv::Rect(0, 50, 800, 350)) = cv::Scalar::all(230);
    // A stripe inside the paper, 120 pixels from the border, that must not be taken for the edge.
    scene(cv::Rect(120, 50, 3, 350)) = cv::Scalar::all(100);
    if (side == Side::kRight) cv::flip(scene, scene, 1);
    const Found found = find_without_code_line(scene);
    ASSERT_OK(found.status);
    for (Position corner : side_ends(found.info.check_tetragon, side)) {
      EXPECT_NEAR(corner.x, is_near(side) ? 0 : 879, 10);
    }
  }
}

TEST(ChequeBack, SurvivesImagesWithoutACheque) {
  const Found blank = find_without_code_line(cv::Mat(200, 400, CV_8UC3, cv::Scalar::all(0)));
  ASSERT_OK(blank.status);
  EXPECT_LT(length_of(blank.info.check_tetragon.bottom_right, {399, 199}), 2);
  EXPECT_EQ(find_without_code_line(cv::Mat::zeros(200, 400, CV_8UC1)).status, Status::kBadChannel);
  for (cv::Size size : {cv::Size(24, 24), {3000, 24}, {24, 900}, {300, 200}, {2, 1}}) {
    cv::Mat noise(size, CV_8UC3);
    cv::RNG(1).fill(noise, cv::RNG::UNIFORM, 0, 256);
    const Found found = find_without_code_line(noise);
    // Noise has no right answer: a failure will do, and so will a size, as long as the call
    // returns.
    EXPECT_TRUE(failed(found.status) || found.info.check_width > 0);
  }
}

// At 100 dpi: sure characters from x = 200 to 500 on the base line y = 500.
code_line_band_type level_band() {
  // The pitch is 300 pixels over the 24 steps between 25 characters, or 12.5.
  return {.char_count = 25,
          .band_tetragon = upright_tetragon(190, 487.3, 500, 501),
          .sure_char_points = {{{200, 500}, {500, 500}}},
          .sure_char_span = 24};
}

TEST(ChequeFront, ChoosesTheSidesOfAStandardSize) {
  // Sides run left, right, top, bottom, and sizes give the height before the width. In the first
  // case 750 - 150 and 524 - 250 pixels make 6 by 2.74 inches, which settles on 6 by 2.75. In the
  // second, top and bottom are only the image's borders, so the top is set 275 pixels above 525.
  const struct {
    const char* name;
    PerSide<std::vector<double>> offsets;
    ChequeSize known;
    PerSide<double> sides;
    ChequeSize size;
  } cases[] = {
      {"frame and edge",
       {{190, 165, 150}, {735, 750}, {400, 265, 250}, {510, 524, 560}},
       {},
       {150, 750, 250, 524},
       {2.75, 6}},
      {"unseen top and bottom", {{150}, {750}, {0}, {599}}, {}, {150, 750, 250, 525}, {2.75, 6}},
      {"medium", {{150}, {875}, {170}, {525}}, {}, {150, 875, 170, 525}, {3.66, 7.25}},
      {"widest", {{100}, {950}, {175}, {525}}, {}, {100, 950, 175, 525}, {3.5, 8.5}},
      {"known size", {{150}, {975}, {225}, {525}}, {3.2, 8}, {150, 975, 225, 525}, {3.2, 8}},
  };
  const Image image = make_image({1100, 600});
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    PerSide<Vector<Line>> candidates;
    Outline outline;
    for (Side side : kAllSides) {
      for (double offset : each.offsets[side]) candidates[side].push_back({0, offset});
      at(outline, side) = candidates[side][0];
    }
    CodeLineRuler ruler;
    ASSERT_OK(ruler.calibrate(image, level_band(), outline, 0.25));
    ChequeSize size = each.known;
    ASSERT_OK(select_front_check_sides(ruler, candidates, init_check_settings(), size, outline));
    EXPECT_EQ(size, each.size);
    for (Side side : kAllSides) EXPECT_NEAR(at(outline, side).offset, each.sides[side], 0.01);

    // A width of 7 is refused in each case, even the one whose sides lie 7.25 inches apart.
    size = {.width = 7};
    EXPECT_EQ(select_front_check_sides(ruler, candidates, init_check_settings(), size, outline),
              Status::kBadWidthHeight);
  }
}

TEST(ChequeFront, ACodeLineWithoutGeometryIsNoRuler) {
  // Either fault alone is enough: without steps between characters there is no pitch, and an empty
  // tetragon has no height.
  code_line_band_type no_span = level_band();
  no_span.sure_char_span = 0;
  code_line_band_type no_height = level_band();
  no_height.band_tetragon = {};
  for (const code_line_band_type& band : {no_span, no_height}) {
    EXPECT_EQ(CodeLineRuler().calibrate(make_image({1100, 600}), band,
                                        {{0, 150}, {0, 750}, {0, 250}, {0, 525}}, 0.25),
              Status::kNotFound);
  }
}

}  // namespace
}  // namespace eqpx::sidesearch
