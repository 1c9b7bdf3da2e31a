#include "engine/pagedetect/scan/band_variability.h"

#include <cstdlib>

#include "engine/pagedetect/side_frame.h"
#include "engine/rectify/background_model.h"

namespace eqpx::pagedetect {
namespace {

constexpr int kPairDistance = 16;

// The band on one line: its pixels are `origin + i` for each i in `offsets`.
struct BandCut {
  int origin = 0;
  Interval offsets;
};

// The band within `span`. That of a right or bottom side ends just before `far_end`.
BandCut cut_band(Side side, int margin, Interval span, int far_end) {
  if (is_near(side)) return {span.first, {0, std::min(margin, span.length()) - 1}};
  // The origin follows the far border, so equal offsets mean equal distances from it even if it
  // slants. For 100 pixels and margin 30 it is 70, with offsets 0 to 29; for margin 120 it is -20,
  // and the offsets start at 20 to stay on the span.
  const int origin = far_end - margin;
  return {origin, {std::max(0, span.first - origin), margin - 1}};
}

struct Differences {
  std::array<std::array<int, 256>, 3> histograms{};
  int64_t count = 0;
};

band_stats_type summarize(std::span<const int, 256> histogram, int64_t count) {
  constexpr int kEntries = 100;
  band_stats_type stats;
  stats.above_pct.fill(kWhite);
  stats.half_pct.fill(kWhite);
  stats.reach_pct.fill(0);
  int64_t sum = 0;
  // Once the sum reaches the count, each table entry has met its condition, so higher levels can't
  // add anything. A count of 0 skips the loop and leaves the starting values.
  for (int level = 0; level <= kWhite && sum < count; ++level) {
    sum += histogram[level];
    // Each entry keeps the first level that it takes, unless that was its starting value.
    for (int k = 0; k < kEntries; ++k) {
      if (stats.above_pct[k] == kWhite && sum > 2 * k * count / 200) stats.above_pct[k] = level;
      if (stats.half_pct[k] == kWhite && sum >= (count + 2 * k * count) / 200) {
        stats.half_pct[k] = level;
      }
      if (stats.reach_pct[k] == 0 && sum >= 2 * (k + 1) * count / 200) stats.reach_pct[k] = level;
    }
  }
  // The difference can fall below 0. With 995 of 1000 differences at 0 and five at 1,
  // `above_pct[98]` is 0 but `reach_pct[75]` is raised to 1, which makes -1.
  stats.variability = std::max(stats.above_pct[98] - stats.reach_pct[75], 0);
  return stats;
}

// Pairs each of `lines` with the one kPairDistance farther on.
template <class CutAt>
BandVariability measure_band(ImageView image, Side side, Interval lines, CutAt cut_at) {
  const int channels = measured_channels(image);
  if (channels == 0) return {};
  const auto pixel = [&](int line, int position) {
    const Point point = point_at<Point>(side, line, position);
    return image.pixel(point.x, point.y);
  };

  Differences differences;
  for (int line = lines.first; line <= lines.last; ++line) {
    const BandCut here = cut_at(line);
    const BandCut there = cut_at(line + kPairDistance);
    const int last = std::min(here.offsets.last, there.offsets.last);
    // Limited to offsets that both lines have, so that no pixel is read outside either cut.
    for (int i = std::max(here.offsets.first, there.offsets.first); i <= last; ++i) {
      const uint8_t* a = pixel(line, here.origin + i);
      const uint8_t* b = pixel(line + kPairDistance, there.origin + i);
      for (int c = 0; c < channels; ++c) ++differences.histograms[c][std::abs(a[c] - b[c])];
      // Counted once per pair, which is the total of each channel's histogram.
      ++differences.count;
    }
  }
  BandVariability variability = {channels};
  for (int c = 0; c < channels; ++c) {
    variability.stats[c] = summarize(differences.histograms[c], differences.count);
  }
  return variability;
}

}  // namespace

int BandVariability::largest(int (*measure)(const band_stats_type&)) const {
  int most = 0;
  for (int c = 0; c < channels; ++c) most = std::max(most, measure(stats[c]));
  return most;
}

BandVariability side_band_variability(ImageView image, Side side, int margin) {
  const Interval span = image.bounds().along(axis_across(side));
  const BandCut cut = cut_band(side, std::max(margin, 0), span, span.last + 1);
  // The last line still needs a partner: 100 lines give 0 to 83, and 83 pairs with 99. An image
  // with 16 lines or fewer gives no pairs.
  const Interval lines = {0, image.extent(axis_of(side)) - 1 - kPairDistance};
  return measure_band(image, side, lines, [&](int) { return cut; });
}

BandVariability roi_band_variability(ImageView image, Side side, int margin,
                                     const precrop_roi_type& region) {
  const Interval inside = image.bounds().along(axis_across(side));
  const Interval box = region.pixels.clipped_to(image.bounds()).along(axis_of(side));
  return measure_band(image, side, {box.first, box.last - 1 - kPairDistance}, [&](int line) {
    const Interval span = span_on_line(axis_across(side), line, region.roi_expanded);
    // Pixels are read by position without a further check, so a line whose span leaves the image
    // at either end, or has no width, isn't cut.
    const bool usable =
        inside.contains(span.first) && inside.contains(span.last) && span.first < span.last;
    return usable ? cut_band(side, std::max(margin, 0), span, span.last) : BandCut{};
  });
}

}  // namespace eqpx::pagedetect
