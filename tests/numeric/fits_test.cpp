/*
 * Checks robust fits of lines, parabolas and surfaces, and a plain parabola fit to a series. The
 * data come from known formulas, with outliers mixed in for the robust fits, so the tests can
 * compare coefficients and also count the points that were kept. The robust fits report an
 * outcome, which must be a refusal when points are too few, agree on nothing or allow no single
 * solution.
 */
#include <gtest/gtest.h>

#include <vector>

#include "numeric/line_fit.h"
#include "numeric/surface_fit.h"

namespace numeric {
namespace {

template <class Number, class Formula>
std::vector<Number> series(int count, Formula formula) {
  std::vector<Number> values(count);
  for (int i = 0; i < count; ++i) values[i] = formula(i);
  return values;
}

TEST(LineFit, DropsOutliers) {
  const auto x = series<int>(12, [](int i) { return i; });
  const auto y = series<int>(12, [](int i) { return i == 0 || i == 5 ? 90 : 2 * i + 3; });
  const LineFit fit = fit_line_lms_int(x, y, 2, 1);
  ASSERT_TRUE(fit.valid());
  EXPECT_NEAR(fit.slope, 2, 1e-9);
  EXPECT_NEAR(fit.offset, 3, 1e-9);
  // Points 0 and 5 lie far off the line, so the range starts at 1 and ten of the twelve points
  // remain.
  EXPECT_EQ(std::tuple(fit.first, fit.last, fit.support), std::tuple(1, 11, 10));
  // Thirteen points are demanded and only twelve exist.
  EXPECT_EQ(fit_line_lms_int(x, y, 13, 1).outcome, FitOutcome::kTooFewPoints);
  // A line forced through the origin must have an offset of exactly 0, so no tolerance is allowed.
  EXPECT_EQ(fit_line_lms_int(x, y, 2, 50, Intercept::kOrigin).offset, 0);
}

// The two far points pull the first class away, so the line of the other ten is a later class.
TEST(LineFit, ReportsTheRangeOfTheWinningClass) {
  const std::vector<double> x{-1000, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1000};
  const std::vector<double> y{0, -45, -35, -25, -15, -5, 5, 15, 25, 35, 45, 0};
  const LineFit fit = fit_line_lms_double(x, y, 2, 0.5);
  ASSERT_TRUE(fit.valid());
  EXPECT_NEAR(fit.slope, 10, 1e-9);
  // Points 1 to 10 lie on y = 10x - 45; the two at ±1000 are outside the range.
  EXPECT_EQ(std::tuple(fit.first, fit.last), std::tuple(1, 10));
}

TEST(LineFit, RefusesScatterAndAVerticalLine) {
  const auto x = series<int>(40, [](int i) { return i; });
  // For i up to 39 the product stays below 470 million, so it does not overflow an int.
  const auto scatter = series<int>(40, [](int i) { return i * i * i * 7919 % 1009; });
  EXPECT_EQ(fit_line_lms_int(x, scatter, 2, 1).outcome, FitOutcome::kNoConsensus);
  // With one x for all points a line has no finite slope, which must end in a refusal and not a
  // division by zero.
  EXPECT_EQ(fit_line_lms_int(std::vector(40, 7), x, 2, 1).outcome, FitOutcome::kNoConsensus);
}

TEST(ParabolaFit, FindsACurveFarFromTheOriginAmongOutliers) {
  const auto x = series<int>(200, [](int i) { return 3000 + 2 * i; });
  const auto y = series<int>(200, [&](int i) {
    return i % 9 == 0 ? i * 37 % 500 - 900 : true_int(square(x[i] - 3200) / 400.0);
  });
  const ParabolaFit fit = find_line_gradient(x, y, 2, 1.5);
  ASSERT_TRUE(fit.valid());
  EXPECT_NEAR(fit.a, 1 / 400.0, 1e-5);
  // The formula expands to b = -16 and c = 25600, where small errors cancel out. The curve is
  // therefore checked at its lowest point, x = 3200, where it is 0.
  EXPECT_NEAR(fit.a * 3200 * 3200 + fit.b * 3200 + fit.c, 0, 0.3);
  // Every ninth point is an outlier, 23 of 200, which leaves 177.
  EXPECT_EQ(fit.support, 177);
  EXPECT_EQ(find_line_gradient(std::vector(200, 7), y, 2, 1).outcome, FitOutcome::kSingular);
}

TEST(SeriesParabola, StaysExactOnALongSeries) {
  const auto fit =
      fit_parabola_to_series(series<double>(900, [](int i) { return 3 + 2 * i + i * i; }));
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->constant, 3, 1e-5);
  // The quadratic term multiplies i(i - 1) / 2, not i * i: 3 + 3i + 2 * i(i - 1) / 2 equals 3 + 2i
  // + i * i.
  EXPECT_NEAR(fit->linear, 3, 1e-6);
  EXPECT_NEAR(fit->quadratic, 2, 1e-8);
  // Two values do not determine a parabola.
  EXPECT_FALSE(fit_parabola_to_series(std::vector{1.0, 2.0}));
}

TEST(SurfaceFit, FollowsShadingAndIgnoresPrint) {
  // The points form a grid of 40 columns and 30 rows, 100 apart.
  const auto x = series<int>(1200, [](int i) { return 50 + i % 40 * 100; });
  const auto y = series<int>(1200, [](int i) { return 50 + i / 40 * 100; });
  const auto shading = [](double x, double y) { return 230 - square(x - 1500) * 8e-6 - y * 0.01; };
  const auto z =
      series<int>(1200, [&](int i) { return i % 7 ? true_int(shading(x[i], y[i])) : 20; });
  const SurfaceFit fit = fit_quadratic_surface_robust(x, y, z, 300, 6);
  ASSERT_TRUE(fit.valid());
  // Near the right edge the shading has dropped most, by 2400 * 2400 * 8e-6 = 46, so a flat or
  // tilted plane would miss it.
  EXPECT_NEAR(fit.surface.at(3900, 100), shading(3900, 100), 0.5);
  // Every seventh point is dark print, beginning with point 0. That is 172 of 1200, leaving 1028,
  // the first of them at index 1.
  EXPECT_EQ(std::tuple(fit.first, fit.support), std::tuple(1, 1028));

  const auto noise = series<int>(1200, [](int i) { return i * i * 131 % 251; });
  EXPECT_EQ(fit_quadratic_surface_robust(x, y, noise, 300, 2).outcome, FitOutcome::kNoConsensus);
  // A quadratic surface has six coefficients, so a demand of 2 is too low, however many points are
  // given.
  EXPECT_EQ(fit_quadratic_surface_robust(x, y, z, 2, 6).outcome, FitOutcome::kTooFewPoints);
}

}  // namespace
}  // namespace numeric
