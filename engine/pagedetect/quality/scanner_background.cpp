/*
 * Samples a ring around a page and turns its pixels into levels of the scanner's background. The
 * ring's geometry is worked out in one place, which both the sampling and the question whether a
 * row is read rely on, so that they agree. Histograms of single pixels give the spread and the low
 * and high levels, while histograms of neighbourhood medians give the background level. The
 * recording function widens the range by an allowance and stores it once per record.
 */
#include "engine/pagedetect/quality/scanner_background.h"

#include <cmath>
#include <utility>

#include "engine/imaging/geometry/inset.h"
#include "engine/imaging/measure/histograms.h"
#include "engine/rectify/background_model.h"

namespace eqpx {
namespace {

constexpr int kMinRecordedSamples = 33;
constexpr int kSpreadAllowancePercent = 120;
constexpr int kLowestBrightLevel = 128;

// A ring that the image cuts short has few pixels to spare, so all of them are sampled.
int sampling_step(ImageView image, const tetragon_type& outer, int distance) {
  const auto& [tl, tr, bl, br] = outer;
  const bool keeps_margin = std::min({tl.x, bl.x, tl.y, tr.y}) > distance &&
                            tr.x < image.width() - distance &&
                            std::max(bl.y, br.y) < image.height() - distance;
  if (!keeps_margin) return 1;
  const int perimeter = truncate((tr.x - tl.x) + (br.x - bl.x) + (bl.y - tl.y) + (br.y - tr.y));
  // Aims at about 1000 samples, since the ring's area is near perimeter times distance and a step
  // thins it in both directions. A perimeter of 10000 at distance 24 gives the root of 240, so
  // step 15 and some 1067 samples. The cap of `distance - 2` keeps the step smaller than the
  // ring's width, and the floor of 1 keeps the loops moving.
  const int step = truncate(std::sqrt(std::max<int64_t>(int64_t{perimeter} * distance / 1000, 0)));
  return std::max(std::min(step, distance - 2), 1);
}

struct RingSamples {
  std::array<Histogram, 3> levels{};
  std::array<Histogram, 3> medians{};
  int count = 0;

  // `end` is exclusive, and a run whose start isn't before it adds nothing. `count` grows once per
  // pixel, not per channel, so it is the total of each measured channel's histogram.
  void add_run(ImageView image, int y, int first, int end, int step) {
    for (int x = first; x < end; x += step, ++count) {
      const std::array<WindowLevels, 3> window = window_percentile_stats(image, x, y);
      for (int c = 0; c < measured_channels(image); ++c) {
        ++levels[c][image.pixel(x, y)[c]];
        ++medians[c][window[c].median];
      }
    }
  }
};

// The ring between `inner` and `outer`, walked from row `top` before `end`, every `step`.
struct Ring {
  tetragon_type inner;
  tetragon_type outer;
  int step = 1;
  Rect area;  // Of the neighbourhoods' centres.
  int top = 0;
  int end = 0;
};

// Negative insets make the page larger. The area stays `distance` away from the image's borders
// and within the centres whose neighbourhoods can be read, so part of the ring may be dropped.
Ring ring_around(ImageView image, const tetragon_type& page, int distance) {
  Ring ring = {page, page};
  inset_tetragon(ring.inner, -distance);
  inset_tetragon(ring.outer, -2.0 * distance);
  ring.step = sampling_step(image, ring.outer, distance);
  ring.area = image.bounds().widened(-distance, -distance).clipped_to(neighbourhood_centres(image));
  const tetragon_type& outer = ring.outer;
  ring.top = std::max(ring.area.top, truncate(std::min(outer.top_left.y, outer.top_right.y)));
  ring.end =
      std::min(ring.area.bottom + 1, truncate(std::max(outer.bottom_left.y, outer.bottom_right.y)));
  return ring;
}

// Walks each row in two runs, left and right of the page. If the outer span is 100 to 900 and the
// hole 124 to 876, these are 100 to 123 and 876 to 899, thinned by the step.
RingSamples sample_ring(ImageView image, const tetragon_type& page, int distance) {
  const Ring ring = ring_around(image, page, distance);
  const Rect& area = ring.area;
  const auto misses = [&](Interval span) { return span.first > image.width() || span.last < 0; };

  RingSamples samples;
  for (int y = ring.top; y < ring.end; y += ring.step) {
    const Interval outer = tetragon_span_at_row(y, ring.outer);
    if (misses(outer)) continue;
    const int left = std::max(outer.first, area.left);
    const int right = std::min(outer.last, area.right + 1);
    Interval hole = tetragon_span_at_row(y, ring.inner);
    // Where the hole misses the image, it is moved to the right end: the first run then takes the
    // whole row and the second is empty.
    if (misses(hole)) hole = {right, right};
    samples.add_run(image, y, left, std::min(hole.first, right), ring.step);
    samples.add_run(image, y, std::max(hole.last, left), right, ring.step);
  }
  return samples;
}

}  // namespace

scanner_bkg_stats_type measure_scanner_background(ImageView image, const tetragon_type& page,
                                                  int distance) {
  if (image.is_bitonal()) return {};
  const RingSamples samples = sample_ring(image, page, distance);
  scanner_bkg_stats_type stats;
  stats.count = samples.count;
  for (int c = 0; c < measured_channels(image); ++c) {
    bkg_stats_type channel;
    bkg_histogram_median_and_spread(samples.levels[c], samples.count, channel);
    stats.half_spread[c] = channel.sample_spread;
    stats.low[c] = level_reaching(samples.levels[c], samples.count / 8);
    // Widened to 64 bits so that a large count times 7 doesn't overflow.
    stats.high[c] = level_reaching(samples.levels[c], int64_t{samples.count} * 7 / 8);
    stats.background[c] = level_reaching(samples.medians[c], samples.count / 2);
  }
  return stats;
}

// A row is also read as a neighbour of a sampled one, so all rows within the window's reach are
// tried as centres. If the reach is 2, the top 50 and the step 7, row 55 is read around row 57,
// but row 53 is not.
bool scanner_background_reads_row(ImageView image, const tetragon_type& page, int distance, int y) {
  const Ring ring = ring_around(image, page, distance);
  for (int sampled = y - kNeighbourhoodRowReach; sampled <= y + kNeighbourhoodRowReach; ++sampled) {
    if (sampled >= ring.top && sampled < ring.end && (sampled - ring.top) % ring.step == 0) {
      return true;
    }
  }
  return false;
}

void record_scanner_background(ImageView image, const tetragon_type& page, int distance,
                               scanner_background_record& record) {
  // Marked as done before measuring, so too few samples also end the matter and a later call
  // doesn't try again.
  if (std::exchange(record.bkg_done, true)) return;
  const scanner_bkg_stats_type stats = measure_scanner_background(image, page, distance);
  if (stats.count < kMinRecordedSamples) return;

  constexpr std::array kByteOrder = {&Rgb::blue, &Rgb::green, &Rgb::red};
  for (int byte = 0; byte < count_of(kByteOrder); ++byte) {
    // A gray image's one channel is written to all three colours.
    const int c = image.is_color() ? byte : 0;
    // A half spread of 10 allows 12, so low 40 and high 60 are recorded as 28 and 72.
    const int allowance = stats.half_spread[c] * kSpreadAllowancePercent / 100;
    record.min.*kByteOrder[byte] = clamp_to_byte(stats.low[c] - allowance);
    record.max.*kByteOrder[byte] = clamp_to_byte(stats.high[c] + allowance);
    record.median.*kByteOrder[byte] = clamp_to_byte(stats.background[c]);
  }
  record.num_samples = stats.count;
  // An earlier true is kept; otherwise even the brightest colour's upper limit must lie below 128.
  record.is_black |=
      std::max({record.max.blue, record.max.green, record.max.red}) < kLowestBrightLevel;
}

}  // namespace eqpx
