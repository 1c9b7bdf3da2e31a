/*
 * Smooths profiles, takes their sliding minimum and trims column spans to an image's margins. Both
 * smoothing functions share a template over prefix sums, so a larger radius costs no more, while
 * the minimum makes one pass for each place in its window. The filters return new vectors; the
 * spans are changed in place.
 */
#include "engine/imaging/measure/profiles.h"

#include <algorithm>

#include "engine/core/geometry.h"

namespace eqpx {
namespace {

template <class Value>
Vector<Value> running_mean(std::span<const Value> profile, int radius) {
  const int length = count_of(profile);
  Vector<int64_t> sum_before(length + 1);
  for (int i = 0; i < length; ++i) sum_before[i + 1] = sum_before[i] + profile[i];
  Vector<Value> smooth(length);
  for (int i = 0; i < length; ++i) {
    // With radius 3, position 1 averages positions 0 to 2, and both end values stay as they are.
    const int reach = std::min({std::max(radius, 0), i, length - 1 - i});
    const int64_t sum = sum_before[i + reach + 1] - sum_before[i - reach];
    // Adding half the window rounds to the nearest for sums that are not negative: 1, 2, 2 give (5
    // + 1) / 3 = 2.
    smooth[i] = static_cast<Value>((sum + reach) / (2 * reach + 1));
  }
  return smooth;
}

}  // namespace

Vector<int> smooth_int_profile(std::span<const int> profile, int radius) {
  return running_mean(profile, radius);
}

Vector<uint8_t> smooth_byte_profile(std::span<const uint8_t> profile, int radius) {
  return running_mean(profile, radius);
}

Vector<uint8_t> min_filter_byte_profile(std::span<const uint8_t> profile, int radius) {
  // Clamping the radius keeps the window size from overflowing.
  const int window = 2 * std::clamp(radius, 0, count_of(profile)) + 1;
  const int windows = count_of(profile) - window;
  Vector<uint8_t> minima(profile.size(), 255);
  if (windows <= 0) return minima;
  for (int k = 0; k < window; ++k) {
    // Pass k folds the value at i + k into the minimum at i.
    std::ranges::transform(profile.subspan(k, windows), minima, minima.begin(),
                           [](uint8_t a, uint8_t b) { return std::min(a, b); });
  }
  std::fill(minima.begin() + windows, minima.end(), minima[windows - 1]);
  return minima;
}

void init_min_max_arrays(int width, int margin, std::span<int> starts, std::span<int> stops) {
  const int height = count_of(starts);
  for (int y = 0; y < height; ++y) {
    const bool in_margin = y < margin || y >= height - margin;
    // `stops` must be as long as `starts`. A span that lies within a side margin may end up with
    // its stop before its start.
    starts[y] = in_margin ? kNoFirst : std::max(starts[y], margin);
    stops[y] = in_margin ? kNoLast : std::min(stops[y], width - margin);
  }
}

}  // namespace eqpx
