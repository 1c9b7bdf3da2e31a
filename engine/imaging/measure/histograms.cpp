/*
 * Samples the inside of a page on a grid and derives its dominant colour, its gray histogram or
 * its dark and bright end levels. The sampling goes through for_each_span, which turns the page
 * into clipped column ranges and passes them to a visitor that counts. For the dominant colour,
 * one pass fills both a coarse cube of bins and full histograms of the channels; the cube picks
 * the bin and the histograms refine it. The level functions finish counting first and then scan
 * from either end.
 */
#include "engine/imaging/measure/histograms.h"

#include <numeric>

#include "engine/imaging/geometry/inset.h"
#include "engine/imaging/pixel_rows.h"

namespace eqpx {
namespace {

using ChannelHistograms = std::array<Histogram, 3>;

// Calls `visit(y, columns)` for every step-th row of the page, keeping `margin` from the image's
// border and `spared_rows` more from the bottom.
template <class Visit>
void for_each_span(ImageView image, const tetragon_type& page, int margin, int spared_rows,
                   int step, Visit visit) {
  const int top = std::max(truncate(std::min(page.top_left.y, page.top_right.y)), margin);
  const double bottom = std::max(page.bottom_left.y, page.bottom_right.y);
  // The end is excluded. A bottom at 99.6 with 3 spared rows is cut to 99 first and stops after
  // row 95; with none spared, row 99 is still visited.
  const double end =
      std::min<double>(spared_rows > 0 ? truncate(bottom) : bottom, image.height() - margin) -
      spared_rows;
  for (int y = top; y < end; y += step) {
    const Interval span = tetragon_span_at_row(y, page);
    const Interval inside{std::max(span.first, margin),
                          std::min(span.last, image.width() - margin - 1)};
    if (!inside.empty()) visit(y, inside);
  }
}

// Calls `visit(x, y)` for the samples of the level histograms, which spare the page's last three
// rows and four columns.
template <class Visit>
void for_each_level_sample(ImageView image, const tetragon_type& page, int step, Visit visit) {
  constexpr int kSpared = 3;
  // A step of 0 would never end, and one beyond the image's larger side could overflow the
  // coordinates.
  step = std::clamp(step, 1, std::max({1, image.width(), image.height()}));
  for_each_span(image, page, 0, kSpared, step, [&](int y, Interval span) {
    // In a span from 0 to 99 the last column that can be sampled is 95.
    for (int x = span.first; x < span.last - kSpared; x += step) visit(x, y);
  });
}

// Judged by the last pixel of whole bytes.
Rgb dominant_bitonal_color(ImageView image, const tetragon_type& page, int margin, int step) {
  // Samples lie whole bytes apart, and as far apart in rows: a step of 20 becomes 2 bytes and 16
  // rows, and one below 8 becomes 1 byte and 8 rows.
  const int byte_step = std::max(1, step / 8);
  int white_lead = 0;
  for_each_span(image, page, margin, 0, 8 * byte_step, [&](int y, Interval span) {
    for (int byte = (span.first + 7) / 8; byte <= span.last / 8; byte += byte_step) {
      white_lead += image.row(y)[byte] & 1 ? 1 : -1;
    }
  });
  // A tie, or a page without samples, counts as white.
  return Rgb::gray(white_lead >= 0 ? kWhite : kBlack);
}

template <int kColors>
Rgb dominant_color(ImageView image, const tetragon_type& page, int margin, int step, int bins) {
  const int bin_width = 256 / bins;
  std::array<uint8_t, 256> bin_of;
  // The last bin also takes what the division leaves over: 10 bins are 25 wide, and 250 to 255
  // join bin 9.
  for (int value = 0; value < 256; ++value) bin_of[value] = std::min(value / bin_width, bins - 1);

  Vector<int> cube(kColors == 1 ? bins : bins * bins * bins);
  ChannelHistograms levels{};
  for_each_span(image, page, margin, 0, step, [&](int y, Interval span) {
    for (int x = span.first; x <= span.last; x += step) {
      const uint8_t* pixel = image.pixel(x, y);
      int bin = 0;
      // Channel 0 becomes the lowest digit of the index, which the loop below takes off first.
      // With 8 bins, the channel bins 2, 1, 0 give 0 * 64 + 1 * 8 + 2 = 10.
      for (int c = kColors - 1; c >= 0; --c) {
        bin = bin * bins + bin_of[pixel[c]];
        ++levels[c][pixel[c]];
      }
      ++cube[bin];
    }
  });

  // Bin 0, dark in all channels, is passed over, and the first of equally full bins wins. Without
  // samples that is bin 1, whose medians come out as 0.
  int fullest = static_cast<int>(std::max_element(cube.begin() + 1, cube.end()) - cube.begin());
  // One and a half bins to either side take in the neighbours: bin 2 of 8 has its centre at 80 and
  // looks at levels 32 to 128. The median is that of the whole channel there, not just of pixels
  // in the winning bin.
  const int reach = 3 * bin_width / 2;
  std::array<uint8_t, 3> color{};
  for (int c = 0; c < kColors; ++c, fullest /= bins) {
    const int centre = bin_width / 2 + bin_width * (fullest % bins);
    color[c] =
        histogram_median(levels[c], {std::max(0, centre - reach), std::min(255, centre + reach)});
  }
  // Samples are stored as blue, green, red.
  return kColors == 1 ? Rgb::gray(color[0]) : Rgb{color[2], color[1], color[0]};
}

// The first level, from the dark or the bright end, at which more than `count` have been passed.
std::optional<uint8_t> level_beyond(const Histogram& counts, int count, bool from_bright) {
  int passed = 0;
  for (int i = 0; i < 256; ++i) {
    const int level = from_bright ? 255 - i : i;
    // The count must be exceeded: with 5 samples at level 0 and 3 at level 1, a count of 5 gives
    // level 1 and a count of 0 gives level 0. If the total does not exceed it, there is no level.
    passed += counts[level];
    if (passed > count) return static_cast<uint8_t>(level);
  }
  return std::nullopt;
}

// The darkest of equally frequent levels wins; an empty histogram gives 0.
uint8_t most_frequent_level(const Histogram& counts) {
  return static_cast<uint8_t>(std::ranges::max_element(counts) - counts.begin());
}

}  // namespace

uint8_t histogram_median(const Histogram& counts, Interval levels) {
  // Counts of 1, 2 and 6 make 9, so 4 are missing; they are used up at the third level. A range
  // with fewer than two samples gives its first level.
  int missing = std::accumulate(&counts[levels.first], &counts[levels.last] + 1, 0) / 2;
  int level = levels.first;
  while ((missing -= counts[level]) > 0) ++level;
  return static_cast<uint8_t>(level);
}

Rgb build_quantized_color_histogram(ImageView image, const tetragon_type& page,
                                    const ColorSampling& sampling) {
  const int margin = truncate(1.0 * image.x_dpi() * sampling.margin / 300);
  tetragon_type inside = page;
  inset_tetragon(inside, margin);
  // A negative margin must not move the limits beyond the image, where rows and columns would be
  // read.
  const int border = std::max(margin, 0);
  const int step = std::clamp(sampling.step, 1, std::max({1, image.width(), image.height()}));
  // The search skips bin 0 and so needs a second one; more than 256 bins would have a width of 0.
  const int bins = std::clamp(sampling.bins, 2, 256);
  if (!imaging::has_byte_pixels(image)) return dominant_bitonal_color(image, inside, border, step);
  return image.channels() == 1 ? dominant_color<1>(image, inside, border, step, bins)
                               : dominant_color<3>(image, inside, border, step, bins);
}

GrayHistogram gray_histogram_in_tetragon(ImageView gray, const tetragon_type& page, int step,
                                         ImageView white_mask, ImageView black_mask) {
  GrayHistogram histogram;
  for_each_level_sample(gray, page, step, [&](int x, int y) {
    // The test covers the whole byte: for x = 20, one black pixel among 16 to 23 is enough to
    // leave the sample out.
    if (!white_mask.empty() && white_mask.row(y)[x / 8] != kWhite) return;
    if (!black_mask.empty() && black_mask.row(y)[x / 8] != kBlack) return;
    ++histogram.counts[gray.row(y)[x]];
  });
  histogram.lowest = level_beyond(histogram.counts, 0, false);
  histogram.highest = level_beyond(histogram.counts, 0, true);
  histogram.most_frequent = most_frequent_level(histogram.counts);
  return histogram;
}

ColorLevels color_histograms_in_tetragon(ImageView image, const tetragon_type& page, int step,
                                         double low_percent, double high_percent) {
  if (!imaging::has_byte_pixels(image)) return {};
  ChannelHistograms channels{};
  const int colors = std::min(image.channels(), 3);
  for_each_level_sample(image, page, step, [&](int x, int y) {
    for (int c = 0; c < colors; ++c) ++channels[c][image.pixel(x, y)[c]];
  });
  Histogram sums;
  Histogram peaks;
  for (int level = 0; level < 256; ++level) {
    // The end levels use the sum of the channels, but the most frequent level uses the largest
    // single count: 60 in one channel beats 30 in each of three.
    sums[level] = channels[0][level] + channels[1][level] + channels[2][level];
    peaks[level] = std::max({channels[0][level], channels[1][level], channels[2][level]});
  }
  // With 300 colour samples the total is 900, so 1 percent lets 9 counts pass and the tenth sets
  // the level.
  const double total = std::accumulate(sums.begin(), sums.end(), 0.0);
  return {level_beyond(sums, truncate(total * low_percent / 100), false),
          level_beyond(sums, truncate(total * high_percent / 100), true),
          most_frequent_level(peaks)};
}

}  // namespace eqpx
