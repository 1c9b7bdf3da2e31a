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
  const int origin = far_end - margin;
  return {origin, {std::max(0, span.first - origin), margin - 1}};
}

struct Differences {
  std::array<std::array<int, 256>, 3> histograms{};
  int64_t count = 0;
};

band_stats_type summarize(const Differences& differences, int channels) {
  const int64_t count = differences.count;
  if (count == 0) return {kWhite, kWhite};
  band_stats_type stats;
  for (int c = 0; c < channels; ++c) {
    const std::array<int, 256>& histogram = differences.histograms[c];
    // The thresholds of the search rest on this floor of 1 for any band that is not uniform.
    const int usual = std::max<int>(level_reaching(histogram, count * 76 / 100),  //
                                    histogram[0] < count);
    const int rare = level_reaching(histogram, count * 98 / 100 + 1);
    stats.variability = std::max(stats.variability, rare - usual);
    stats.median_difference =
        std::max(stats.median_difference, level_reaching(histogram, count * 101 / 200));
  }
  return stats;
}

// Pairs each of `lines` with the one kPairDistance farther on.
template <class CutAt>
band_stats_type measure_band(ImageView image, Side side, Interval lines, CutAt cut_at) {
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
    for (int i = std::max(here.offsets.first, there.offsets.first); i <= last; ++i) {
      const uint8_t* a = pixel(line, here.origin + i);
      const uint8_t* b = pixel(line + kPairDistance, there.origin + i);
      for (int c = 0; c < channels; ++c) ++differences.histograms[c][std::abs(a[c] - b[c])];
      ++differences.count;
    }
  }
  return summarize(differences, channels);
}

}  // namespace

band_stats_type side_band_variability(ImageView image, Side side, int margin) {
  const Interval span = image.bounds().along(axis_across(side));
  const BandCut cut = cut_band(side, std::max(margin, 0), span, span.last + 1);
  const Interval lines = {0, image.extent(axis_of(side)) - 1 - kPairDistance};
  return measure_band(image, side, lines, [&](int) { return cut; });
}

band_stats_type roi_band_variability(ImageView image, Side side, int margin,
                                     const precrop_roi_type& region) {
  const Interval inside = image.bounds().along(axis_across(side));
  const Interval box = region.pixels.clipped_to(image.bounds()).along(axis_of(side));
  return measure_band(image, side, {box.first, box.last - 1 - kPairDistance}, [&](int line) {
    const Interval span = span_on_line(axis_across(side), line, region.roi_expanded);
    const bool usable =
        inside.contains(span.first) && inside.contains(span.last) && span.first < span.last;
    return usable ? cut_band(side, std::max(margin, 0), span, span.last) : BandCut{};
  });
}

}  // namespace eqpx::pagedetect
