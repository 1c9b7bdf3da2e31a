/*
 * Checks the engine's sorted window of 7 x 3 pixels against a plain sort of the same samples, for
 * one, three and four channels. A random image is made, part of it is flattened to four levels,
 * and at each pixel whose window fits inside, the levels of both the trimmed and the full window
 * must equal fixed entries of the sorted list.
 */
#include "engine/rectify/sorted_window.h"

#include <gtest/gtest.h>

#include "tests/engine/support/images.h"

namespace eqpx::rectify {
namespace {

using Column = std::array<int, kWindowRows>;

std::vector<int> sorted_samples(ImageView image, int x, int y, int channel, bool drop_extremes) {
  std::vector<Column> columns;
  for (int dx = -3; dx <= 3; ++dx) {
    const auto at = [&](int dy) { return image.pixel(x + dx, y + dy)[channel]; };
    columns.push_back({at(-1), at(0), at(1)});
  }
  // Of columns that tie, the leftmost goes. The second search runs on the six columns that the
  // first one left.
  if (drop_extremes) {
    columns.erase(
        std::ranges::min_element(columns, {}, [](Column c) { return std::ranges::max(c); }));
    columns.erase(
        std::ranges::max_element(columns, {}, [](Column c) { return std::ranges::min(c); }));
  }
  std::vector<int> samples;
  for (const Column& column : columns) samples.insert(samples.end(), column.begin(), column.end());
  std::ranges::sort(samples);
  return samples;
}

TEST(SortedWindow, AgreesWithPlainSortingInEveryPixelFormat) {
  for (int channels : {1, 3, 4}) {
    Image image = test_support::random_image({40, 40, channels == 1 ? 8 : 24, channels, 200, 200});
    for (int y = 0; y < 20; ++y) {  // Four levels, from black to white, so that columns tie.
      // Integer division makes the steps: 200 / 64 is 3, which gives 255, and 100 / 64 is 1, which
      // gives 85.
      for (int i = 0; i < image.row_bytes(); ++i) image.row(y)[i] = image.row(y)[i] / 64 * 85;
    }
    for (int y = 1; y < 39; ++y) {
      for (int x = 3; x < 37; ++x) {
        Window window(image, x, y);
        window.drop_extreme_columns();
        const auto kept = window.levels<3, 8, 13>();
        const auto all = window_percentile_stats(image, x, y);
        for (int c = 0; c < measured_channels(image); ++c) {
          std::vector<int> s = sorted_samples(image, x, y, c, true);
          // The ranks in levels count from 1, so 3, 8 and 13 are entries 2, 7 and 12 of the 15
          // samples in five columns.
          ASSERT_EQ(std::tie(kept[c].low, kept[c].median, kept[c].high),
                    std::tie(s[2], s[7], s[12]));
          s = sorted_samples(image, x, y, c, false);
          ASSERT_EQ(std::tie(all[c].low, all[c].median, all[c].high), std::tie(s[5], s[9], s[15]));
        }
      }
    }
  }
}

}  // namespace
}  // namespace eqpx::rectify
