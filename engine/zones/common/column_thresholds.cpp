/*
 * Slides a band of columns across a gray image, builds the histogram of each band and derives one
 * threshold for its middle column. The adaptive form repeats this with wider bands until the
 * capped thresholds vary little over stretches as long as the image is high. Both write into
 * buffers of the caller, which need room for one entry per column. The work profile is carried
 * from pass to pass.
 */
#include "engine/zones/common/column_thresholds.h"

#include <algorithm>
#include <array>

#include "engine/imaging/measure/profiles.h"

namespace eqpx {
namespace {

using Histogram = std::array<int, 256>;

constexpr int kFewestPixels = 10;
constexpr int kFirstLevel = 5;  // Levels below are never a threshold.
constexpr int kMaxThreshold = 160;
constexpr int kSmoothContrast = 12;

// Climbs from t to the dark peak, then follows the counts down to the last level before they rise
// again. If nothing lower follows, the peak itself is returned.
int valley_after_dark_peak(const Vector<int>& h, int t, int s) {
  int v = h[t];
  for (int u = t + 1; u < s; ++u) {
    // Against a peak of 100, a count of 98 moves the peak on, 97 is passed over and 96 ends the
    // climb, so small dents do not stop it.
    if (h[u] * 100 >= v * 98) {
      t = u;
      v = std::max(v, h[u]);
    } else if (h[u] * 100 <= v * 96) {
      break;
    }
  }
  v = h[t];
  int valley = t;
  for (int w = t + 1; w < s; ++w) {
    // The lowest count so far may be exceeded by 2 percent and still move the valley on; more than
    // 5 percent above it ends the search once the valley has left the peak.
    if (h[w] * 100 <= v * 102) {
      v = std::min(v, h[w]);
      valley = w;
    } else if (valley != t && h[w] * 100 > v * 105) {
      break;
    }
  }
  return valley;
}

// Takes the highest level in each half of [t, s) as a peak and looks for the gap between them. It
// needs t < s, which the caller ensures by raising s.
int valley_between_peaks(const Vector<int>& h, int t, int s) {
  const int m = (t + s) / 2;
  const auto first_max = [&](int from, int to) {
    int best = from;
    for (int i = from; i < to; ++i) {
      if (h[i] > h[best]) best = i;
    }
    return best;
  };
  const int p1 = first_max(t, m), p2 = first_max(m, s);
  // Peaks that touch or coincide have no level between them.
  if (p1 + 1 >= p2) return p1;
  int q = p1;
  for (int i = p1; i < p2; ++i) {
    // Of equal lowest levels the last one is taken.
    if (h[i] <= h[q]) q = i;
  }
  const int v = h[q];
  // Steps back towards the dark peak to the first level that clearly belongs to its slope: with
  // 100 in the valley, a count of 116 qualifies and 115 does not.
  for (int i = q; i > p1; --i) {
    if (h[i] * 100 > v * 115) return i;
  }
  return q;
}

}  // namespace

void column_threshold_profile(int method, int n, std::span<uint8_t> profile, ImageView image) {
  const int width = image.width(), height = image.height();
  int previous_median = 255;
  for (int j = n; j < width - n; ++j) {
    Histogram raw{};
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = image.row(y);
      for (int x = j - n; x <= j + n; ++x) ++raw[row[x]];
    }
    int total = 0, lo = -1, hi = -1;
    for (int level = 0; level < 256; ++level) {
      if (raw[level] == 0) continue;
      total += raw[level];
      if (lo < 0) lo = level;
      hi = level;
    }
    // The bands of one call all hold (2n + 1) times the height in pixels. An image 3 high with n =
    // 1 gives 9, so the profile must already hold usable values.
    if (total < kFewestPixels) continue;
    const Vector<int> smoothed = smooth_int_profile(raw, 8);
    int cumulative = 0, t = -1, s = -1;
    for (int level = 0; level < 256; ++level) {
      cumulative += raw[level];
      // The percentage is cut to a whole number: of 1000 pixels, t needs 20 at or below its level
      // and s needs 510. Levels below kFirstLevel add to the count but cannot be chosen.
      const int percent = static_cast<int>(int64_t{100} * cumulative / total);
      if (level < kFirstLevel) continue;
      if (t < 0 && percent > 1) t = level;
      if (s < 0 && percent > 50) s = level;
    }
    if (s < 0) s = previous_median;
    previous_median = s;
    if (t < 0) t = kFirstLevel;
    int threshold = (lo + hi) / 2;
    if (method == 7) threshold = valley_after_dark_peak(smoothed, t, s);
    if (method == 6) threshold = valley_between_peaks(smoothed, t, std::max(s, t + 1));
    profile[j] = static_cast<uint8_t>(std::clamp(threshold, 0, 255));
  }
  // Without a single computed column there is nothing to copy to the margins.
  if (width - n - 1 < n) return;
  std::fill(profile.begin(), profile.begin() + n, profile[n]);
  std::fill(profile.begin() + (width - n), profile.end(), profile[width - n - 1]);
}

void adaptive_column_thresholds(int method, std::span<uint8_t> work_profile,
                                std::span<uint8_t> thresholds, ImageView image) {
  const int width = image.width(), height = image.height();
  const int half = height / 2, limit = (width - 1) / 2;
  // At least one pass, also when the band cannot be as wide as the image is high.
  for (int r = half, pass = 0; pass == 0 || limit >= r; ++pass) {
    // The half-window starts at half the image height and grows by that much each pass; a band
    // that would span the width is cut to the widest that fits.
    const int n = 2 * r + 1 < width ? r : limit;
    column_threshold_profile(method, n, work_profile, image);
    const Vector<uint8_t> smoothed = smooth_byte_profile(work_profile, n / 2);
    const int lowest = *std::ranges::min_element(smoothed);
    for (int x = 0; x < width; ++x) {
      // With a lowest value of 50, a smoothed 130 is cut to 100, so a bright stretch cannot run
      // far from the rest.
      thresholds[x] = static_cast<uint8_t>(std::min({int{smoothed[x]}, 2 * lowest, kMaxThreshold}));
    }
    if (n == limit || half == 0) break;  // A band that cannot grow ends the passes.
    int64_t contrast = 0;
    int windows = 0;
    const auto measure = [&](int start) {
      const auto window = thresholds.subspan(start, std::min(height, width - start));
      const auto [low, high] = std::ranges::minmax_element(window);
      contrast += *high - *low;
      ++windows;
    };
    for (int start = 0; start < width - height; start += height) measure(start);
    // A second row of windows, shifted by half a window, catches changes that fall on the borders
    // of the first.
    for (int start = height / 2; start < width; start += height) {
      measure(start);
      if (start + height >= width - height) break;
    }
    r += half;
    if (windows > 0 && contrast / windows < kSmoothContrast) break;
  }
}

}  // namespace eqpx
