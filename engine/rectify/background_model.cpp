#include "engine/rectify/background_model.h"

#include <cstdlib>

#include "engine/core/bits.h"
#include "engine/rectify/sorted_window.h"

namespace eqpx {
namespace {

using rectify::Window;

int distance_outside(int value, int min, int max) {
  return std::max({0, value - max, min - value});
}

}  // namespace

int level_reaching(std::span<const int, 256> histogram, int64_t wanted) {
  int level = 0;
  for (int64_t seen = histogram[0]; seen < wanted && level < 255;) seen += histogram[++level];
  return level;
}

void bkg_stats_type::widen(const WindowLevels& levels) {
  const auto include = [](int value, int& min, int& max) {
    min = std::min(min, value);
    max = std::max(max, value);
  };
  include(levels.median, median_min, median_max);
  include(levels.low, low_min, low_max);
  include(levels.high, high_min, high_max);
  include(levels.spread, spread_min, spread_max);
}

std::array<WindowLevels, 3> window_percentile_stats(ImageView image, int x, int y) {
  if (image.is_bitonal()) return {};
  return Window(image, x, y).levels<6, 10, 16>();
}

void update_bkg_stat_ranges(ImageView image, int x, int y, BackgroundModel& model) {
  const auto levels = window_percentile_stats(image, x, y);
  for (int c = 0; c < measured_channels(image); ++c) model[c].widen(levels[c]);
}

void add_bkg_sample_pixel(ImageView image, int x, int y, int tolerance,
                          BackgroundSamples& samples) {
  if (image.is_bitonal()) {
    const bool white = is_white(image.row(y), x);
    samples.histograms[0][kWhite] += white;
    ++(white ? samples.count : samples.black_count);
    return;
  }
  const uint8_t* pixel = image.pixel(x, y);
  if (image.is_color() && (std::abs(pixel[0] - pixel[1]) >= tolerance ||
                           std::abs(pixel[0] - pixel[2]) >= 2 * tolerance ||
                           std::abs(pixel[1] - pixel[2]) >= 2 * tolerance)) {
    return;
  }
  for (int c = 0; c < measured_channels(image); ++c) ++samples.histograms[c][pixel[c]];
  ++samples.count;
}

void bkg_histogram_median_and_spread(std::span<const int, 256> histogram, int count,
                                     bkg_stats_type& stats) {
  const int dark = count > 0 ? level_reaching(histogram, count / 50 + 1) : 0;
  const int bright = level_reaching(histogram, int64_t{count} * 98 / 100);
  stats.median = level_reaching(histogram, count / 2);
  stats.sample_spread = (bright - dark) / 2;
}

BackgroundModel sample_corner_background_stats(ImageView image, Point point, Side side) {
  constexpr int kSize = 21;
  constexpr int kGap = 10;
  constexpr int kSampleStep = 4;
  constexpr int kAnyColor = 255;

  BackgroundModel model;
  if (image.is_bitonal() || std::min(image.width(), image.height()) < 2 * kSize) return model;

  const int beside = is_near(side) ? -(kSize + kGap) : kGap;
  const int centred = -kSize / 2;
  const Rect centres = neighbourhood_centres(image);
  const int left = std::clamp(point.x + (is_vertical(side) ? beside : centred), centres.left,
                              centres.right - (kSize - 1));
  const int top = std::clamp(point.y + (is_vertical(side) ? centred : beside), centres.top,
                             centres.bottom - (kSize - 1));

  BackgroundSamples samples;
  for (int y = top; y < top + kSize; y += kSampleStep) {
    for (int x = left; x < left + kSize; x += kSampleStep) {
      add_bkg_sample_pixel(image, x, y, kAnyColor, samples);
      update_bkg_stat_ranges(image, x, y, model);
    }
  }
  for (int c = 0; c < count_of(model); ++c) {
    bkg_histogram_median_and_spread(samples.histograms[image.is_color() ? c : 0], samples.count,
                                    model[c]);
  }
  return model;
}

bool is_background_neighbourhood(ImageView image, int x, int y, const BackgroundModel& model,
                                 const BackgroundTest& test) {
  if (image.is_bitonal() || (!test.mask.empty() && test.mask.row(y)[x] == kWhite)) return true;

  Window window(image, x, y);
  window.drop_extreme_columns();
  const std::array<WindowLevels, 3> levels = window.levels<3, 8, 13>();

  bool all_bright = true;
  bool any_flat = false;
  for (int c = 0; c < measured_channels(image); ++c) {
    const WindowLevels& seen = levels[c];
    const bkg_stats_type& known = model[c];

    const int median_error = distance_outside(seen.median, known.median_min, known.median_max);
    const int error = median_error + distance_outside(seen.low, known.low_min, known.low_max) +
                      distance_outside(seen.high, known.high_min, known.high_max) +
                      distance_outside(seen.spread, known.spread_min, known.spread_max);
    const bool bright = seen.median > test.bright_limit;
    if (error > test.error_limit || (bright && median_error > seen.spread)) return false;
    all_bright = all_bright && bright;
    any_flat = any_flat || 2 * seen.spread < known.spread_min;
  }
  // Bright, and smoother than the smoothest background: that is paper.
  return !(all_bright && any_flat);
}

}  // namespace eqpx
