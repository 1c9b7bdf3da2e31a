/*
 * Checks quarter turns, rotation by any angle, and the deskewing built for whole pages. Expected
 * pixels are found backwards: a destination position is mapped to the source, as the engine's
 * results must be explained pixel by pixel. Free rotation is checked three ways: as a plain copy
 * at angle zero, against a smooth surface within a tolerance, and exactly against
 * `ResampledPixel`. Deskewing is checked on pages drawn by `TurnedPage`, where `shows_page`
 * ignores a narrow band along the edges.
 */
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
      // One result serves all the turns, so the engine has to reshape it whenever width and height
      // change places.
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
      // Four quarter turns are refused rather than treated as none.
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
      // The destination starts one level off the right answer at every covered pixel, so a pixel
      // that is skipped cannot pass by chance.
      Image result = image_of(source.format(),
                              [&](int x, int y, int c) { return 254 - level(source, x, y, c); });
      ASSERT_OK(rotate_image_area(
          source, {.interpolation = interpolation, .fill = 5, .gamma = &inverse}, result));
      EXPECT_TRUE(follows(result, [&](int x, int y, int c) {
        // The fill goes through the tone table as well: 5 becomes 250.
        return area.contains(x, y) ? 255 - level(source, x, y, c) : 250;
      }));
    }
  }
}

TEST(AreaRotation, TurnsAndScalesAboutTheGivenPoints) {
  const auto shade = [](double x, double y) {
    // The surface changes slowly, so either interpolation comes close to its true value. Levels
    // stay between 28 and 228, clear of clamping.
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
          // Destination (30, 20) falls on source (60, 55). The scales are undone before the turn:
          // offsets shrink to 15 across and grow to 40 down, at most 43 pixels from the centre, so
          // the fill is not met inside a 120 x 120 source.
          const double_point_type from = transform_point(back, {(x - 30) / 2.0, (y - 20) * 2.0});
          return std::abs(level(result, x, y) - shade(from.x, from.y)) > 3;
        }));
  }
}

// The resampler's rule for one destination pixel, step by step in fixed point: 14 fraction bits,
// phases of 8 bits, steps and origin rounded through single precision.
class ResampledPixel {
 public:
  ResampledPixel(ImageView source, const AreaRotation& r) : source_(source), r_(r) {
    // The roundings to float and their order are part of the rule. Working in double throughout
    // could move a position by one fixed-point step and change a level.
    const double angle = static_cast<float>(r.angle * 0.017453292519943295);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const float c_x = static_cast<float>(c / r.x_scale);
    const float s_x = static_cast<float>(s / r.x_scale);
    const float s_y = static_cast<float>(s / r.y_scale);
    const float c_y = static_cast<float>(c / r.y_scale);
    const auto fixed = [](float pixels) { return static_cast<int64_t>(pixels * 16384.0f); };
    // The source position of destination pixel (0, 0), found by walking back from the pair of
    // matching points. The members after it are the steps for one pixel right and one pixel down;
    // without turn or scaling they are (16384, 0) and (0, 16384).
    origin_x_ = fixed(r.source_x - c_x * r.destination_x - s_y * r.destination_y);
    origin_y_ = fixed(s_x * r.destination_x + r.source_y - c_y * r.destination_y);
    column_ = {fixed(c_x), -fixed(s_x)};
    row_ = {fixed(s_y), fixed(c_y)};
  }

  int operator()(int j, int i, int channel) const {
    const int64_t x = origin_x_ + j * column_[0] + i * row_[0];
    const int64_t y = origin_y_ + j * column_[1] + i * row_[1];
    // The shift rounds down for negative positions too. A position just left of the image gives -1
    // and so the fill, where a division would give 0.
    const int64_t left = x >> 14;
    const int64_t top = y >> 14;
    // These are the upper 8 of the 14 fraction bits. For x = 40960 the pixel is 2 and the phase
    // 128, halfway to the next.
    const int fx = static_cast<int>(x >> 6 & 255);
    const int fy = static_cast<int>(y >> 6 & 255);
    const auto at = [&](int64_t u, int64_t v) {
      const int value = level(source_, static_cast<int>(u), static_cast<int>(v), channel);
      // Levels pass through the tone table before blending, which differs from mapping the blended
      // result.
      return r_.gamma ? (*r_.gamma)[value] : value;
    };
    const int fill = r_.gamma ? (*r_.gamma)[r_.fill] : r_.fill;
    if (r_.interpolation == Interpolation::kBilinear) {
      if (left < 0 || top < 0 || left > source_.width() - 2 || top > source_.height() - 2) {
        return fill;
      }
      const auto along = [&](int64_t v) {
        // Each row is rounded to a whole level before the two rows are blended, and that must be
        // kept to match exactly. Levels 10 and 13 at phase 128 give (1280 + 1664 + 128) / 256 =
        // 12.
        return (at(left, v) * (256 - fx) + at(left + 1, v) * fx + 128) / 256;
      };
      return ((256 - fy) * along(top) + fy * along(top + 1) + 128) >> 8;
    }
    if (left < 1 || top < 1 || left > source_.width() - 3 || top > source_.height() - 3) {
      return fill;
    }
    int total = 0;
    for (int k = 0; k < 4; ++k) {
      // The 32 rounds to the nearest 64th part. The row sum is not clamped, so overshoot carries
      // into the vertical pass.
      int along = 32;
      for (int m = 0; m < 4; ++m) along += weight(fx, m) * at(left - 1 + m, top - 1 + k);
      total += weight(fy, k) * (along >> 6);
    }
    // Clamping happens once, at the end. 16351 is the largest total that still gives 255, as
    // (16351 + 32) >> 6; one more would give 256.
    return total < -32 ? 0 : total > 16351 ? 255 : (total + 32) >> 6;
  }

 private:
  // The cubic convolution kernel with a = -1, in 64ths, for taps -1, 0, +1 and +2.
  static int weight(int phase, int tap) {
    const int i = phase;
    const int before = (512 * i * i - i * i * i - 65536 * i) >> 18;
    const int next = (65536 * i + 256 * i * i - i * i * i) >> 18;
    const int after = (i * i * i - 256 * i * i) >> 18;
    // The centre weight is whatever the others leave of 64, so flat areas keep their level despite
    // rounding. Phase 128 gives -8, 40, 40 and -8.
    return std::array{before, 64 - before - next - after, next, after}[tap];
  }

  // A view and, inside the settings, a pointer to the tone table: the source image and the table
  // must outlive this object.
  ImageView source_;
  AreaRotation r_;
  int64_t origin_x_;
  int64_t origin_y_;
  std::array<int64_t, 2> column_;
  std::array<int64_t, 2> row_;
};

TEST(AreaRotation, MatchesItsFixedPointRuleAtEveryPixel) {
  ToneTable darker;
  for (int value = 0; value < 256; ++value) darker[value] = static_cast<uint8_t>(value * 3 / 4);
  for (const int depth : kByteDepths) {
    const Image source = random_image(format_of(37, 29, depth), 7);
    for (const Interpolation interpolation : {Interpolation::kBilinear, Interpolation::kCubic}) {
      for (const AreaRotation& turn :
           {AreaRotation{7.3f, 1, 1, 20.3f, 11.7f, 5, 9},
            AreaRotation{-31, 1.7f, 0.6f, 3.5f, 30, 0, 0},
            AreaRotation{90.5f, 0.9f, 1.3f, 18, 14, 15, 11, {}, 77, &darker},
            AreaRotation{-178, 1, 1, 36, 28, 0.25f, 0}}) {
        AreaRotation rotation = turn;
        // Overrides the interpolation in the list, so each placement is tried both ways.
        rotation.interpolation = interpolation;
        // Random contents in the destination expose pixels left unwritten, and its size differs
        // from the source's.
        Image result = random_image(source.format().sized(31, 23), 3);
        ASSERT_OK(rotate_image_area(source, rotation, result));
        EXPECT_TRUE(follows(result, ResampledPixel(source, rotation))) << rotation.angle;
        // `follows` looks at three channels at most, so the spare fourth byte is checked here, at
        // the last pixel.
        EXPECT_TRUE(depth < 32 || level(result, 30, 22, 3) == kWhite);
      }
    }
  }
}

// A white page of 400 x 200 with a black bar, turned by `angle` on a black desk.
class TurnedPage {
 public:
  static constexpr Rect kBar{40, 90, 359, 109};

  TurnedPage(int depth, double angle, DeskewType method) {
    // The page is laid down turned by the opposite angle, with its top left corner at (64, 50), so
    // that deskewing by `angle` sets it upright.
    const RigidMotion to_desk = RigidMotion::from_degrees(-angle, 64, 50);
    const auto on_desk = [&](double_point_type p) { return transform_point(to_desk, p); };
    placement.crop = map_corners(upright_tetragon(0, 0, 399, 199), on_desk);
    // The page outline is 20 pixels inside the crop. The drawing is white in between, so filling
    // outside the page shows up as a black margin.
    placement.page = map_corners(upright_tetragon(20, 20, 379, 179), on_desk);
    // The shift is the desk's origin in page coordinates: at angle 0 it is (-64, -50).
    const double_point_type shift = inverse_transform_point(to_desk, {0, 0});
    placement.params = {.angle = angle,
                        .shift_x = shift.x,
                        .shift_y = shift.y,
                        .rot_width = 400,
                        .rot_height = 200,
                        .deskew_type = method};
    if (method == DeskewType::kShear) {
      // Shearing takes another vertical shift: the height on the desk of the upper of the crop's
      // two top corners.
      placement.params.shift_y = std::min(placement.crop.top_left.y, placement.crop.top_right.y);
    }
    image = image_of(format_of(520, 320, depth), [&](int x, int y, int) {
      // Mapping desk pixels back to the page gives each one a colour, where mapping page pixels
      // forward could leave holes.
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
    // Within the band the pixel is compared with itself and so always passes. For a bar starting
    // at column 40 and a slack of 3 this covers columns 37 to 42.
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
      // Plain cropping keeps the whole area white even with filling on. The other methods blacken
      // what lies outside the page corners, slightly inside the outline at 20.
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
    // Placement is given in source pixels and doubles from 300 to 600 dpi. Edges are inclusive, so
    // the bar's right column 359 becomes 2 * 359 + 1 = 719.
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
    // The table halves levels, so 200 must come out as 100; applied twice it would give 50.
    EXPECT_EQ(level(result, 20, 20), 100);
    // Beyond the 50 x 50 source the fill shows. Its blue of 80, which is channel 0, is halved to
    // 40 as well.
    EXPECT_EQ(level(result, 79, 79), 40);
    EXPECT_TRUE(method == DeskewType::kShear || level(result, 60, 60) == 40);
  }
}

}  // namespace
}  // namespace eqpx
