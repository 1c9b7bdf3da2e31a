/*
 * Measures how much nearby pixels of a page differ, estimates the noise from that and turns it
 * into an edge level within the channel's limits. Two conversions then carry a level on to a
 * sensitivity and to a contrast sum; the higher the level, the lower the sensitivity and the
 * higher the sum.
 */
#include "engine/binarize/contrast.h"

#include <cstdlib>
#include <numeric>

namespace eqpx::binarization {
namespace {

constexpr int kReach = 3;  // Pixels.
constexpr int kDecileCount = 9;

// A weighted sum of the nine deciles plus a constant, the last coefficient. Deciles are
// interpolated within a bin: with 60 differences of 0 and 40 of 1, the seventh lies a quarter into
// bin 1 and counts as 0.25.
double estimate_noise(const Histogram& differences, const std::array<double, 10>& coefficients) {
  const int64_t total = std::accumulate(differences.begin(), differences.end(), int64_t{0});
  if (total <= 1) return 0;
  double estimate = coefficients.back();
  int bin = 0;
  int64_t before_bin = 0;
  const auto share = [&](int64_t count) { return static_cast<double>(count) / total; };
  for (int decile = 1; decile <= kDecileCount; ++decile) {
    const double wanted = decile / 10.0;
    while (share(before_bin + differences[bin]) < wanted) before_bin += differences[bin++];
    // The loop stops at the first bin that reaches the wanted share, so `from` is below it and the
    // divisor is positive.
    const double from = share(before_bin);
    const double to = share(before_bin + differences[bin]);
    estimate += (bin - 1 + (wanted - from) / (to - from)) * coefficients[decile - 1];
  }
  return estimate;
}

}  // namespace

int edge_sensitivity(int level) {
  // The pieces meet: level 64 gives 31, 128 gives 15 and 255 gives 0.
  level = clamp_to_byte(level);
  if (level <= 64) return kMaxLevel - 7 * level / 2;
  return kMaxLevel - (level <= 128 ? 224 + (level - 64) / 4 : 240 + (level - 128) / 8);
}

// Straight pieces through 4095 at 0, 900 at 20, 550 at 128 and 0 at 255.
uint32_t edge_sum_threshold(int sensitivity) {
  sensitivity = clamp_to_byte(sensitivity);
  // Each numerator includes half its divisor, so the truncating division rounds to the nearest.
  if (sensitivity <= 20) return (81910 - 3195 * sensitivity) / 20;
  if (sensitivity <= 128) return (104254 - 350 * sensitivity) / 108;
  return (140313 - 550 * sensitivity) / 127;
}

Histogram page_contrast_histogram(ImageView gray, const PageArea& area, int step) {
  Histogram differences{};
  const Interval rows = area.rows(gray.height());
  for (int y = rows.first; y <= rows.last - kReach; y += step) {
    const Interval columns = area.columns(y, gray.width());
    const uint8_t* row = gray.row(y);
    const std::array below = {gray.row(y + 1), gray.row(y + 2), gray.row(y + 3)};
    for (int x = columns.first; x < columns.last - kReach; x += step) {
      if (area.is_picture(x, y) || area.is_scanner_background(x, y)) continue;
      const int level = row[x];
      for (int distance = 1; distance <= kReach; ++distance) {
        ++differences[std::abs(level - row[x + distance])];
        ++differences[std::abs(level - below[distance - 1][x])];
      }
    }
  }
  return differences;
}

int auto_contrast_from_histogram(const Histogram& differences,
                                 const binarize_settings_type& settings,
                                 const binarize_channel_settings& channel) {
  const double noise = estimate_noise(differences, settings.auto_contrast_coe);
  const int level = round_half_up(noise * settings.bkg_suppression_coe / 100);
  // The maximum is applied after the minimum, so it wins if the two cross.
  return clamp_to_byte(
      std::min(std::max(level, channel.min_allowed_contrast), channel.max_allowed_contrast));
}

}  // namespace eqpx::binarization
