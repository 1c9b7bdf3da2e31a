#include <cmath>

#include "engine/imaging/rotate/deskew.h"
#include "engine/imaging/rotate/quarter_turn.h"
#include "engine/imaging/rotate/resample.h"
#include "tests/engine/imaging/reference.h"

namespace eqpx {
namespace {

TEST(QuarterTurns, MoveEveryPixel) {
  for (const int depth : kAllDepths) {
    for (const Point size : {Point{1, 1}, {13, 5}, {64, 16}, {77, 91}}) {
      const Image source = random_image(format_of(size.x, size.y, depth).at_dpi(100, 200));
      Image result;
      for (int turns = 0; turns < 4; ++turns) {
        ASSERT_OK(rotate_image_quadrant(source, turns, result));
        EXPECT_EQ(result.x_dpi(), turns % 2 ? 200 : 100);
        EXPECT_TRUE(follows(result, [&](int x, int y, int c) {
          const Point from =
              rotate_point(result.width(), result.height(), 360 - 90 * turns, Point{x, y});
          return level(source, from.x, from.y, c);
        })) << turns;
      }
      ASSERT_OK(transpose_image(source, result));
      EXPECT_TRUE(follows(result, [&](int x, int y, int c) { return level(source, y, x, c); }));
      EXPECT_EQ(rotate_image_quadrant(source, 4, result), Status::kImageParam);
    }
  }
}

TEST(AreaRotation, CopiesAtAngleZeroWhateverTheDestinationHeld) {
  ToneTable inverse;
  for (int value = 0; value < 256; ++value) inverse[value] = 255 - value;
  for (const int depth : kByteDepths) {
    const Image source = random_image(format_of(33, 21, depth));
    for (const auto& [interpolation, covered] :
         {std::pair(Interpolation::kBilinear, Rect{0, 0, 31, 19}),
          {Interpolation::kCubic, {1, 1, 30, 18}}}) {
      const Rect area = covered;
      Image result = image_of(source.format(),
                              [&](int x, int y, int c) { return 254 - level(source, x, y, c); });
      ASSERT_OK(rotate_image_area(
          source, {.interpolation = interpolation, .fill = 5, .gamma = &inverse}, result));
      EXPECT_TRUE(follows(result, [&](int x, int y, int c) {
        return area.contains(x, y) ? 255 - level(source, x, y, c) : 250;
      }));
    }
  }
}

TEST(AreaRotation, TurnsAndScalesAboutTheGivenPoints) {
  const auto shade = [](double x, double y) {
    return 128 + 100 * std::sin(x / 9) * std::cos(y / 7);
  };
  const Image source =
      image_of(format_of(120, 120, 8), [&](int x, int y, int) { return true_int(shade(x, y)); });
  for (const Interpolation interpolation : {Interpolation::kBilinear, Interpolation::kCubic}) {
    Image result = make_image(format_of(61, 41, 8));
    ASSERT_OK(rotate_image_area(source, {30, 2, 0.5, 60, 55, 30, 20, interpolation}, result));
    const RigidMotion back = RigidMotion::from_degrees(30, 60, 55);
    EXPECT_EQ(
        0, sum_over(result.bounds(), [&](int x, int y) {
          const double_point_type from = transform_point(back, {(x - 30) / 2.0, (y - 20) * 2.0});
          return std::abs(level(result, x, y) - shade(from.x, from.y)) > 3;
        }));
  }
}

// A white page of 400 x 200 with a black bar, turned by `angle` on a black desk.
class TurnedPage {
 public:
  static constexpr Rect kBar{40, 90, 359, 109};

  TurnedPage(int depth, double angle, DeskewType method) {
    const RigidMotion to_desk = RigidMotion::from_degrees(-angle, 64, 50);
    const auto on_desk = [&](double_point_type p) { return transform_point(to_desk, p); };
    placement.crop = map_corners(upright_tetragon(0, 0, 399, 199), on_desk);
    placement.page = map_corners(upright_tetragon(20, 20, 379, 179), on_desk);
    const double_point_type shift = inverse_transform_point(to_desk, {0, 0});
    placement.params = {.angle = angle,
                        .shift_x = shift.x,
                        .shift_y = shift.y,
                        .rot_width = 400,
                        .rot_height = 200,
                        .deskew_type = method};
    if (method == DeskewType::kShear) {
      placement.params.shift_y = std::min(placement.crop.top_left.y, placement.crop.top_right.y);
    }
    image = image_of(format_of(520, 320, depth), [&](int x, int y, int) {
      const double_point_type p = inverse_transform_point(to_desk, {1.0 * x, 1.0 * y});
      const Point at{true_int(p.x), true_int(p.y)};
      return Rect{0, 0, 399, 199}.contains(at.x, at.y) && !kBar.contains(at.x, at.y) ? 255 : 0;
    });
  }

  Image image;
  PagePlacement placement;
};

// Whether the image is white in `paper`, less the bar, and else black, give or take `slack` pixels.
testing::AssertionResult shows_page(ImageView image, const Rect& paper, const Rect& bar,
                                    int slack) {
  return follows(image, [&](int x, int y, int c) {
    const auto near = [&](const Rect& r) {
      return r.widened(slack, slack).contains(x, y) && !r.widened(-slack, -slack).contains(x, y);
    };
    if (near(paper) || near(bar)) return level(image, x, y, c);
    return paper.contains(x, y) && !bar.contains(x, y) ? 255 : 0;
  });
}

TEST(Deskew, StraightensByEveryMethodAtEveryDepth) {
  for (const int depth : kAllDepths) {
    for (const auto& [angle, method] : {std::pair(0.0, DeskewType::kCropOnly),
                                        {1.5, DeskewType::kShear},
                                        {-1.5, DeskewType::kShear},
                                        {-6.0, DeskewType::kInterpolated}}) {
      SCOPED_TRACE(angle);
      const TurnedPage page(depth, angle, method);
      Image result;
      ASSERT_OK(deskew_image(page.image, {}, page.placement, {}, {}, result));
      EXPECT_EQ(result.format(), format_of(400, 200, depth));
      EXPECT_TRUE(shows_page(result, result.bounds(), page.kBar, 3));

      const deskew_settings_type filling{.resample_method = ResampleMethod::kCubic,
                                         .do_fast_rotation = true,
                                         .fill_outside_page = true};
      ASSERT_OK(deskew_image(page.image, filling, page.placement, {}, {}, result));
      const Rect paper = method == DeskewType::kCropOnly ? result.bounds() : Rect{22, 23, 377, 176};
      EXPECT_TRUE(shows_page(result, paper, page.kBar, 6));
    }
  }
}

TEST(Deskew, ScalesToTheTargetResolutionFirst) {
  for (const int depth : {1, 24}) {
    const TurnedPage page(depth, 4, DeskewType::kInterpolated);
    Image result;
    ASSERT_OK(deskew_image(page.image, {.target_dpi = 600}, page.placement, {}, {}, result));
    EXPECT_EQ(result.format(), format_of(800, 400, depth).at_dpi(600, 600));
    EXPECT_TRUE(shows_page(result, result.bounds(), {80, 180, 719, 219}, 4));
  }
}

TEST(Deskew, FillsWhatTheSourceLacksAndAppliesGammaOnce) {
  deskew_settings_type settings{.gamma_lut = GammaTable(), .fill_outside_page = true};
  for (int value = 0; value < 256; ++value) (*settings.gamma_lut)[value] = value / 2;
  const Image source = make_image(format_of(50, 50, 24), 200);
  const tetragon_type box = upright_tetragon(0, 0, 79, 79);
  for (const DeskewType method :
       {DeskewType::kCropOnly, DeskewType::kShear, DeskewType::kInterpolated}) {
    Image result;
    const PagePlacement placement{
        {.rot_width = 80, .rot_height = 80, .deskew_type = method}, box, box};
    ASSERT_OK(deskew_image(source, settings, placement, {0, 0, 80}, {}, result));
    EXPECT_EQ(level(result, 20, 20), 100);
    EXPECT_EQ(level(result, 79, 79), 40);
    EXPECT_TRUE(method == DeskewType::kShear || level(result, 60, 60) == 40);
  }
}

}  // namespace
}  // namespace eqpx
