// The page clean-up algorithms on small fixtures: front-back registration, the round-hole fit,
// column completion, the split of a hole on a colour border, and the colour analysis.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "engine/modules/blankpage/blank_tests.h"
#include "engine/modules/blankpage/side_registration.h"
#include "engine/modules/colour/bleach.h"
#include "engine/modules/colour/color_content.h"
#include "engine/modules/colour/color_dropout.h"
#include "engine/modules/holes/hole_fill.h"
#include "engine/modules/holes/hole_search.h"
#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

using namespace test_support;

constexpr GapColumns kNoGaps = {-1, -1, -1, -1, -1, -1};

// A mask at 75 dpi with blocks of content, 0 on content and 255 elsewhere.
Image content_mask(int shift) {
  // Rows come first in cv::Mat, so the mask is 300 wide and 400 high. The fixed seed gives each
  // call the same blocks, and the rightmost column a block can reach is 259 + 5 + 5 = 269, so none
  // is clipped and two masks differ by the shift alone.
  cv::Mat mask(400, 300, CV_8UC1, cv::Scalar(255));
  cv::RNG random(7);
  for (int i = 0; i < 120; ++i) {
    const cv::Point at(20 + random.uniform(0, 240), 10 + random.uniform(0, 370));
    cv::rectangle(mask, {at.x + shift, at.y, 6, 3}, cv::Scalar(0), cv::FILLED);
  }
  return to_image(mask, 75);
}

TEST(SideRegistration, FindsTheShiftBetweenTheSides) {
  const blank_page_settings_type settings;
  const tetragon_type page = upright_tetragon(0, 0, 599, 799);
  for (const int shift : {0, 5}) {
    const Image q = content_mask(0);
    const Image p = content_mask(shift);
    Image half = make_image({600, 800, 8, 1, 150, 150}, 255);
    side_map_type map = make_side_map(page, page, half, half, settings);
    register_sides(map, 2, 4, q, p, settings);
    EXPECT_NEAR(map.m00, 1, 1e-6) << shift;
    EXPECT_NEAR(map.m11, 1, 1e-3) << shift;
    // The masks are at 75 dpi and the map works on the 150 dpi halves, so a shift of 5 counts
    // twice and m02 is 11. The extra 1 is expected in both directions even with no shift.
    EXPECT_NEAR(map.m02, 2 * shift + 1, 0.1) << shift;
    EXPECT_NEAR(map.m12, 1, 0.1) << shift;
  }
}

TEST(SideRegistration, APlaneFitSetsOutliersAside) {
  Vector<double> x, y, z;
  for (int i = 0; i < 20; ++i) {
    x.push_back(i * 10), y.push_back((i * 7) % 30);
    // Every fourth point lies at 50, five of the 20, while the others fit the plane exactly. The
    // 1e-9 tolerances therefore hold only if the outliers carry no weight in the final fit. The
    // wrap of y at 30 keeps the points off a single line, which would leave the plane
    // undetermined.
    z.push_back(i % 4 == 3 ? 50 : 0.1 * x.back() - 0.2 * y.back() + 3);
  }
  const Plane plane = fit_displacement_plane(x, y, z, 8, 2.0);
  EXPECT_NEAR(plane.a, 0.1, 1e-9);
  EXPECT_NEAR(plane.b, -0.2, 1e-9);
  EXPECT_NEAR(plane.c, 3, 1e-9);
  const Plane few = fit_displacement_plane(std::span(x).first(7), y, z, 2, 2.0);
  EXPECT_EQ(few.a, 0);
  EXPECT_EQ(few.c, 0);
}

// A filled circle of radius r covers 2 * r + 1 columns, so a diameter of 70 draws discs 71 wide,
// the figure the hole records use. With no centres the mask is plain white.
Image disc_mask(cv::Size size, std::span<const cv::Point> centres, int diameter) {
  cv::Mat mat(size, CV_8UC1, cv::Scalar(255));
  for (const cv::Point centre : centres)
    cv::circle(mat, centre, diameter / 2, cv::Scalar(0), cv::FILLED);
  return to_bitonal(mat);
}

TEST(RoundHoles, AnEllipseIsFittedToADisc) {
  const cv::Point centre = {100, 100};
  for (const bool bitten : {false, true}) {
    cv::Mat mat(200, 200, CV_8UC1, cv::Scalar(255));
    cv::circle(mat, centre, 20, cv::Scalar(0), cv::FILLED);
    // The white disc covers columns 115 to 127 and so bites into the right rim, which ends at 120.
    // The fit has to recover the full radius of 20 from the rest of the outline, starting from a
    // centre 2 pixels off in each direction.
    if (bitten) cv::circle(mat, {121, 100}, 6, cv::Scalar(255), cv::FILLED);
    const Image image = to_bitonal(mat);
    punch_hole_type slot;
    slot.center = {102, 98};
    slot.diameter = 41;
    fit_round_hole({image, kNoGaps, 0}, {}, slot);
    EXPECT_NEAR(slot.half_width, 20, 1) << bitten;
    EXPECT_NEAR(slot.half_height, 20, 1) << bitten;
    EXPECT_NEAR(slot.center.x, 100, 1) << bitten;
    EXPECT_NEAR(slot.center.y, 100, 1) << bitten;
    EXPECT_EQ(slot.diameter % 2, 1) << bitten;
    EXPECT_GT(slot.confidence, bitten ? 80 : 95) << bitten;
  }
}

TEST(HoleColumns, AMissedHoleOfAColumnIsAdded) {
  std::vector<cv::Point> centres;
  for (int i = 0; i < 11; ++i) centres.push_back({100, 200 + 150 * i});
  const Image image = disc_mask({1200, 1800}, centres, 70);
  const punch_hole_settings_type settings;
  const HoleOutlines outlines =
      make_hole_outlines(upright_tetragon(0, 0, 1199, 1799), image.x_dpi(), settings);
  Vector<punch_hole_type> holes;
  for (int i = 0; i < 11; ++i) {
    // Hole 5, at row 200 + 150 * 5 = 950, is drawn in the mask but left out of the list, so the
    // column has one gap to complete.
    if (i == 5) continue;
    punch_hole_type hole;
    hole.center = {centres[i].x, centres[i].y};
    hole.box = {hole.center.x - 35, hole.center.y - 35, hole.center.x + 35, hole.center.y + 35};
    hole.diameter = hole.extent = 71;
    hole.half_width = hole.half_height = 35;
    hole.confidence = 96;
    hole.kind = HoleKind::kRound;
    punch_hole_side_flags(hole, outlines.band_limit);
    holes.push_back(hole);
  }
  holes[1].kind = HoleKind::kRejectedRound;
  ASSERT_OK(apply_hole_list_rules(image, outlines, settings, holes));
  ASSERT_EQ(holes.size(), 11u);
  const punch_hole_type& added = holes.back();
  EXPECT_EQ(added.column, HoleColumn::kAdded);
  EXPECT_EQ(added.kind, HoleKind::kRound);
  EXPECT_NEAR(added.center.x, 100, 2);
  EXPECT_NEAR(added.center.y, 950, 2);
  EXPECT_EQ(added.diameter, 71);
  EXPECT_TRUE(added.sides.left);
  EXPECT_EQ(holes[1].kind, HoleKind::kRound);  // Reinstated as a member.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(holes[i].column, HoleColumn::kMember) << i;
}

punch_hole_type round_hole(int x, int y, int diameter, int confidence,
                           const HoleOutlines& outlines) {
  punch_hole_type hole;
  const int half = diameter / 2;
  hole.center = {x, y};
  // The box includes both edges, so the diameter should be odd to match it: 71 gives half = 35,
  // and 35 + 1 + 35 = 71 columns.
  hole.box = {x - half, y - half, x + half, y + half};
  hole.diameter = hole.extent = diameter;
  hole.half_width = hole.half_height = half;
  hole.confidence = confidence;
  hole.kind = HoleKind::kRound;
  punch_hole_side_flags(hole, outlines.band_limit);
  return hole;
}

TEST(HoleColumns, ASlantedColumnKeepsTheSlopeOfItsSide) {
  std::vector<cv::Point> centres;
  // Each hole is 3 columns further right and 150 rows lower than the last, which is the slope of 3
  // / 150 = 0.02 checked below.
  for (int i = 0; i < 11; ++i) centres.push_back({100 + 3 * i, 200 + 150 * i});
  const Image image = disc_mask({1200, 1800}, centres, 70);
  const punch_hole_settings_type settings;
  const HoleOutlines outlines =
      make_hole_outlines(upright_tetragon(0, 0, 1199, 1799), image.x_dpi(), settings);
  Vector<punch_hole_type> holes;
  for (const cv::Point c : centres) holes.push_back(round_hole(c.x, c.y, 71, 96, outlines));
  ASSERT_OK(apply_hole_list_rules(image, outlines, settings, holes));
  for (const punch_hole_type& hole : holes) {
    EXPECT_EQ(hole.column, HoleColumn::kMember);
    EXPECT_NEAR(hole.column_slope, 0.02, 1e-3);  // Columns per row, as of the page's side.
  }
}

TEST(HoleColumns, HolesAtOnePlaceMakeNoColumn) {
  const Image image = disc_mask({1200, 1800}, std::vector<cv::Point>{{100, 400}}, 70);
  const punch_hole_settings_type settings;
  const HoleOutlines outlines =
      make_hole_outlines(upright_tetragon(0, 0, 1199, 1799), image.x_dpi(), settings);
  // Six entries but only two places, one column and 300 rows apart. The count alone could pass for
  // a column, so holes that coincide must not be taken for a series, and none may be added.
  Vector<punch_hole_type> holes(5, round_hole(100, 400, 71, 96, outlines));
  holes.push_back(round_hole(101, 700, 71, 96, outlines));
  ASSERT_OK(apply_hole_list_rules(image, outlines, settings, holes));
  EXPECT_EQ(holes.size(), 6u);
  for (const punch_hole_type& hole : holes) EXPECT_EQ(hole.column, HoleColumn::kNone);
}

TEST(HoleLists, LoneAndSmallHolesNeedMoreToStand) {
  const punch_hole_settings_type settings;
  const Image image = disc_mask({1200, 1800}, {}, 0);
  const HoleOutlines outlines =
      make_hole_outlines(upright_tetragon(0, 0, 1199, 1799), image.x_dpi(), settings);
  Vector<punch_hole_type> holes;
  // These three stand one above another near the left side and are expected to hold at confidence
  // 90. The hole at (600, 100) has the same size and confidence but no companion, and is rejected.
  for (const int y : {600, 900, 1300}) holes.push_back(round_hole(100, y, 71, 90, outlines));
  holes.push_back(round_hole(600, 100, 71, 90, outlines));
  ASSERT_OK(apply_hole_list_rules(image, outlines, settings, holes));
  EXPECT_EQ(holes[0].kind, HoleKind::kRound);
  EXPECT_EQ(holes[3].kind, HoleKind::kRejectedRound);

  for (const int count : {4, 5}) {
    Vector<punch_hole_type> small;
    // Rows fall at 300, 490, 720, 990 and 1300, so the gaps grow from 190 to 310 and there is no
    // even spacing. Four such small holes are rejected even at confidence 96, while five are kept.
    for (int i = 0; i < count; ++i)
      small.push_back(round_hole(1100, 300 + 170 * i + i * i * 20, 41, 96, outlines));
    ASSERT_OK(apply_hole_list_rules(image, outlines, settings, small));
    const HoleKind kept = count == 4 ? HoleKind::kRejectedRound : HoleKind::kRound;
    for (const punch_hole_type& hole : small) EXPECT_EQ(hole.kind, kept) << count;
  }
}

TEST(BlankTests, ABitonalPageIsMeasuredToItsLastRow) {
  blank_page_settings_type settings;
  // Without a margin the tested area reaches row 600, one past the last index of 599, so the
  // measuring has to stay within the image by itself.
  settings.step_in = 0;
  const tetragon_type whole = upright_tetragon(0, 0, 600, 600);  // Out to the image's size.
  bool blank = false;
  Image white = make_image({600, 600, 1, 1, 300, 300}, 0xFF);
  ASSERT_OK(blank_test_bitonal(white, {}, {}, whole, settings, blank));
  EXPECT_TRUE(blank);

  // An all-black page counts as blank as well; the white text drawn on it below is what makes it a
  // page with content.
  cv::Mat dark(600, 600, CV_8UC1, cv::Scalar(0));
  Image black = to_bitonal(dark);
  ASSERT_OK(blank_test_bitonal(black, {}, {}, whole, settings, blank));
  EXPECT_TRUE(blank);
  cv::putText(dark, "White on black", {20, 80}, cv::FONT_HERSHEY_SIMPLEX, 1.5, cv::Scalar(255), 3);
  Image marked = to_bitonal(dark);
  ASSERT_OK(blank_test_bitonal(marked, {}, {}, whole, settings, blank));
  EXPECT_FALSE(blank);
}

TEST(HoleFill, AHoleOnAColourBorderIsSplitAlongIt) {
  cv::Mat mat(400, 400, CV_8UC3, cv::Scalar::all(255));
  const cv::Scalar blue(200, 60, 20);
  mat(cv::Rect(200, 0, 200, 400)).setTo(blue);
  // The black disc straddles the colour border at column 200. The probes at columns 185 and 215
  // lie inside it even at rows 175 and 225, since 15 * 15 + 25 * 25 = 850 is below 30 * 30 = 900,
  // so they read filled pixels and not untouched page.
  cv::circle(mat, {200, 200}, 30, cv::Scalar::all(0), cv::FILLED);
  Image image = to_image(mat);
  punch_hole_type hole;
  hole.center = {200, 200};
  hole.box = {170, 170, 230, 230};
  hole.diameter = 61;
  hole.kind = HoleKind::kRound;
  ASSERT_OK(fill_holes_into(image, {}, upright_tetragon(0, 0, 399, 399), std::span(&hole, 1)));
  const cv::Mat filled = to_mat(image);
  for (const int y : {175, 200, 225}) {
    for (const uchar level : filled.at<cv::Vec3b>(y, 185).val) EXPECT_GE(level, 250) << y;
    const cv::Vec3b right = filled.at<cv::Vec3b>(y, 215);
    EXPECT_NEAR(right[0], 200, 8) << y;
    EXPECT_NEAR(right[2], 20, 8) << y;
  }
}

// A page of 3 x 3 inches at 300 dpi.
cv::Mat white_page() { return cv::Mat(900, 900, CV_8UC3, cv::Scalar::all(255)); }

ColorContent content_of(const cv::Mat& page, const color_detect_settings_type& settings = {}) {
  color_detect_result_type result;
  // Not a fatal assertion, since gtest allows those only in functions that return void. After a
  // failure the content is still returned and compared.
  EXPECT_OK(detect_color_content(
      to_image(page), upright_tetragon(0, 0, page.cols - 1, page.rows - 1), settings, result));
  return result.content;
}

TEST(ColorContent, FringesAroundDarkTextAreNotColour) {
  cv::Mat page = white_page();
  for (int i = 0; i < 6; ++i) {
    const cv::Point at = {120, 150 + 110 * i};
    cv::putText(page, "Fringed text", at, cv::FONT_HERSHEY_SIMPLEX, 2.2, cv::Scalar(30, 30, 230),
                14);
    // Black strokes 8 wide over red ones 14 wide leave a red fringe of about 3 pixels on each
    // side. The second check, with radius 0, shows that this fringe is enough to count as colour
    // when it is not removed.
    cv::putText(page, "Fringed text", at, cv::FONT_HERSHEY_SIMPLEX, 2.2, cv::Scalar::all(0), 8);
  }
  EXPECT_EQ(content_of(page), ColorContent::kNone);
  color_detect_settings_type without_removal;
  without_removal.radius = 0;
  EXPECT_NE(content_of(page, without_removal), ColorContent::kNone);
}

TEST(ColorContent, AScannerStreakIsNotColour) {
  cv::Mat page = white_page();
  cv::line(page, {0, 450}, {899, 450}, cv::Scalar(30, 30, 230), 3);
  EXPECT_EQ(content_of(page), ColorContent::kNone);
  color_detect_settings_type without_removal;
  without_removal.num_horz_streaks = 0;
  EXPECT_NE(content_of(page, without_removal), ColorContent::kNone);
}

TEST(ColorContent, ColoursMixedFromThePaperAreNotContent) {
  // Paper of (200, 120, 60) red, green, blue; its darker shade mixes from paper and black.
  cv::Mat page(900, 900, CV_8UC3, cv::Scalar(60, 120, 200));
  cv::rectangle(page, {100, 100, 150, 150}, cv::Scalar::all(250), cv::FILLED);
  cv::rectangle(page, {300, 100, 150, 150}, cv::Scalar::all(10), cv::FILLED);
  // In red, green, blue this is (110, 66, 33), or 0.55 of the paper's colour, so it lies on the
  // line from paper to black. The block added later, (30, 60, 200), is no such mixture and must
  // count.
  cv::rectangle(page, {100, 400, 300, 300}, cv::Scalar(33, 66, 110), cv::FILLED);
  color_detect_settings_type settings;
  settings.drop_bg_color_for_bitonal_fg = true;
  EXPECT_EQ(content_of(page, settings), ColorContent::kNone);
  cv::rectangle(page, {500, 400, 300, 300}, cv::Scalar(200, 60, 30), cv::FILLED);
  EXPECT_NE(content_of(page, settings), ColorContent::kNone);
  EXPECT_EQ(content_of(page), ColorContent::kColoredBackground);
}

TEST(ColorContent, PaperInLineWithBlackAndWhiteIsNoFailure) {
  // Red, green, blue (151, 119, 119) lies halfway between (63, 7, 7) and (239, 231, 231).
  cv::Mat page(600, 600, CV_8UC3, cv::Scalar(119, 119, 151));
  cv::rectangle(page, {50, 50, 120, 120}, cv::Scalar(7, 7, 63), cv::FILLED);
  cv::rectangle(page, {300, 50, 120, 120}, cv::Scalar(231, 231, 239), cv::FILLED);
  // Three colours on one line span no triangle, so any mixing calculation that divides by its area
  // would meet zero; the call must still succeed. The whole result is kept here because color_bkg
  // is checked too.
  color_detect_result_type result;
  ASSERT_OK(detect_color_content(to_image(page), upright_tetragon(0, 0, 599, 599), {}, result));
  EXPECT_TRUE(result.color_bkg);
  EXPECT_EQ(result.content, ColorContent::kColoredBackground);
}

TEST(ColorContent, A1BitPageHasNoColourAndIsNoFailure) {
  // Its rows are a byte for 8 pixels, shorter than a byte for each.
  cv::Mat page(600, 600, CV_8UC1, cv::Scalar(255));
  cv::rectangle(page, {50, 50, 120, 120}, cv::Scalar(0), cv::FILLED);
  const Image bitonal = to_bitonal(page);
  ASSERT_LT(bitonal.stride(), bitonal.width());
  color_detect_result_type result;
  ASSERT_OK(detect_color_content(bitonal, upright_tetragon(0, 0, 599, 599), {}, result));
  EXPECT_EQ(result.content, ColorContent::kNone);
}

TEST(ColorContent, TheTriangleDistanceWeighsEachSideOfTheGrayLine) {
  // The last two arguments are the point. (5, 1) costs nothing, (5, -2) costs its distance from
  // the line times 1.15, and (12, 0.5) lies 2 beyond the 10 and costs about 2.06 * 0.35 = 0.72,
  // checked only to within 0.2.
  EXPECT_EQ(triangle_distance_2d(10, 5, 5, 5, 1), 0);
  EXPECT_NEAR(triangle_distance_2d(10, 5, 5, 5, -2), 2 * 1.15, 1e-12);
  EXPECT_NEAR(triangle_distance_2d(10, 5, 5, 12, 0.5), std::hypot(2, 0.5) * 0.35, 0.2);
}

TEST(Bleach, SnapsAGrayBackgroundAndLeavesBitonalPagesAlone) {
  const tetragon_type page = upright_tetragon(0, 0, 299, 199);
  Image bitonal = random_image({300, 200, 1, 1, 300, 300});
  const cv::Mat before = to_mat(bitonal);
  const Image copy = image_create_copy(bitonal);
  ASSERT_OK(bleach_core(bitonal, copy, {}, page));
  EXPECT_TRUE(same_pixels(to_mat(bitonal), before));

  cv::Mat gray(200, 300, CV_8UC1);
  // Levels rise from 196 at the left to 196 + 8 * 299 / 300 = 203 at the right, so the two corners
  // checked below start from different grays and must both end at 250.
  for (int x = 0; x < gray.cols; ++x) gray.col(x).setTo(196 + 8 * x / gray.cols);
  cv::putText(gray, "Ink", {40, 120}, cv::FONT_HERSHEY_SIMPLEX, 2.5, cv::Scalar(20), 6);
  Image image = to_image(gray);
  const Image source = image_create_copy(image);
  bleach_settings_type settings;
  settings.snap_always = true;
  settings.snap_gray = 250;
  ASSERT_OK(bleach_core(image, source, settings, page));
  const cv::Mat bleached = to_mat(image);
  EXPECT_EQ(bleached.at<uchar>(10, 10), 250);
  EXPECT_EQ(bleached.at<uchar>(190, 290), 250);
  EXPECT_LT(cv::countNonZero(bleached < 60), cv::countNonZero(gray < 60) + 1);
  EXPECT_GT(cv::countNonZero(bleached < 60), cv::countNonZero(gray < 60) * 9 / 10);

  SettingsStore store;
  // Both settings go into kDefaults while the question is asked for kFrontResults, so the lookup
  // has to fall back to the defaults. Format 3 turns bleaching off even though Enable is still 1.
  store.set_int(Bag::kDefaults, "Color.BackgroundBleach.Enable", 1);
  store.set_int(Bag::kDefaults, "output_image_color_format", 1);
  EXPECT_TRUE(CBleach_IsEnabled(store, Bag::kFrontResults));
  store.set_int(Bag::kDefaults, "output_image_color_format", 3);
  EXPECT_FALSE(CBleach_IsEnabled(store, Bag::kFrontResults));
}

TEST(ColorDropout, KeepsSupportedDarkGrayAndDropsIsolatedPixels) {
  cv::Mat gray(300, 300, CV_8UC1, cv::Scalar(230));
  cv::line(gray, {20, 150}, {280, 150}, cv::Scalar(60), 3);
  // This pixel is darker than the line, 40 against 60, yet it must go, so darkness alone cannot be
  // what keeps a pixel.
  gray.at<uchar>(50, 50) = 40;
  const Image source = to_image(gray);
  Image output = make_image(source.format());
  ASSERT_OK(color_dropout_image({}, source, output));
  const cv::Mat result = to_mat(output);
  EXPECT_EQ(result.at<uchar>(10, 10), 255);   // Lighter than the limit.
  EXPECT_EQ(result.at<uchar>(50, 50), 255);   // Nothing near it to support it.
  EXPECT_EQ(result.at<uchar>(150, 150), 60);  // In its own level.
}

}  // namespace
}  // namespace eqpx
