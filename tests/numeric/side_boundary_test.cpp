/*
 * Checks the search for straight lines in an image of black edge pixels on white. For each slope,
 * pixels vote for bins by their offset across the line, and strong bins become peaks. The tests
 * compare the votes with a plain count, then run the whole search on drawn lines, then try bin
 * ranges that just fit or just miss. The drawing class addresses pixels by axis, so one test body
 * can serve both directions.
 */
#include "numeric/side_boundary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace numeric {
namespace {

constexpr int kSize = 120;
// The sides are level, at 0 and 119, so the region spans the image.
constexpr linear_tetragon_sides_type kWholeImage = {{0, 0}, {0, kSize - 1}, {0, 0}, {0, kSize - 1}};

// Holds a white image and draws black lines into it. The row pointers lead into the object's own
// pixel array, so a copy would still point at the original, and a view must not outlive the
// object.
class Edges {
 public:
  Edges() {
    for (auto& row : pixels_) row.fill(255), rows_.push_back(row.data());
  }

  // For a horizontal line, along is x and across is y; for a vertical one they change places. A
  // point outside the image throws.
  uint8_t& at(Axis axis, int along, int across) {
    return axis == Axis::kHorizontal ? pixels_.at(across).at(along) : pixels_.at(along).at(across);
  }
  void draw(Axis axis, linear_side_type line, int length = kSize) {
    for (int i = 0; i < length; ++i) at(axis, i, true_int(line.slope * i + line.offset)) = 0;
  }
  PixelRows view() const { return {rows_, kSize}; }

 private:
  std::array<std::array<uint8_t, kSize>, kSize> pixels_;
  std::vector<const uint8_t*> rows_;
};

LineSearch search_along(Axis axis) {
  return {.axis = axis,
          .angle_min = -15,
          .angle_max = 15,
          .angle_step = 0.25,
          .angle_window = 1,
          .bins = BinRange::for_angles(3 * kSize, -15, 15, kSize),
          .min_strength = 50,
          .secondary_percent = 65,
          .extent_percent = 60,
          .half_width = 5};
}

TEST(ProjectionVotes, EqualThoseCountedPixelByPixel) {
  // The slanted sides give the rows different starts and stops, unlike the whole image used below.
  const CorridorRows corridor(kSize, kSize, 1, {{0.1, 3}, {-0.1, 125}, {0.2, -8}, {0.1, 112}});
  const BinRange bins = {400, -130};
  std::minstd_rand random(1);
  Edges edges;
  for (int i = 0; i < 3000; ++i) edges.at(Axis::kVertical, random() % kSize, random() % kSize) = 0;

  for (Axis axis : kBothAxes) {
    ProjectionVotes votes(edges.view(), corridor, axis, 1, bins);
    for (double slope : {-0.7071, 0.0, 0.3183}) {
      std::vector<int> expected(bins.count);
      for (int y = 0; y < kSize; ++y) {
        const bool level = axis == Axis::kHorizontal;
        // Across the line, the first position and the last two are left out, which also keeps the
        // neighbours at -1 and +1 inside the image. For a level line these are rows; for an
        // upright one they are trimmed from each row's stretch.
        if (level && (y < 1 || y > kSize - 3)) continue;
        for (int x = corridor.starts[y] + !level; x < corridor.stops[y] - 2 * !level; ++x) {
          const int along = level ? x : y;
          const int across = level ? y : x;
          const auto is_black = [&](int step) { return edges.at(axis, along, across + step) == 0; };
          // A position votes when it or a direct neighbour across the line is black, so a thin
          // line is counted three positions wide.
          if (!is_black(-1) && !is_black(0) && !is_black(1)) continue;
          // Each vote goes to this bin and the next. With the offset -130 the value stays between
          // about 92 and 334, so it fits the 400 bins and is positive, where the cast rounds down.
          const int bin = static_cast<int>(across - slope * along - bins.offset);
          ++expected[bin], ++expected[bin + 1];
        }
      }
      ASSERT_TRUE(votes.project(slope));
      for (int bin = 0; bin < bins.count; ++bin) ASSERT_EQ(votes.at(bin), expected[bin]) << bin;
    }
  }
}

TEST(SideBoundary, FindsParallelLinesAndThoseThatCrossThem) {
  for (Axis axis : kBothAxes) {
    Edges edges;
    edges.draw(axis, {0.05, 40});
    edges.draw(axis, {0.05, 70}, 100);
    edges.draw(axis, {0.05, 95}, 50);  // Too weak.
    edges.draw(axis, {0.2, 30}, 110);  // Crosses the first.
    LineSearch search = search_along(axis);
    search.scale = 2;
    SideCandidates side;
    ASSERT_TRUE(find_side_candidates(search, edges.view(), {kSize, kSize, 1, kWholeImage},
                                     {{0, 0}, {0, 238}, {0, 0}, {0, 238}}, side));

    std::vector<proj_peak_type> peaks;
    for_each_peak(side, [&](const proj_peak_type& peak) { peaks.push_back(peak); });
    // Positions come out multiplied by the scale of 2, so the line drawn at 40 is expected at 80,
    // while slopes do not change. The two parallel lines come first and the crossing one last.
    const linear_side_type expected[] = {{0.05, 80}, {0.05, 140}, {0.2, 60}};
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_TRUE(side[2].peaks[0].found());
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(peaks[i].slope, expected[i].slope, 0.02);
      EXPECT_NEAR(peaks[i].peak_position, expected[i].offset, 4);
      // The edge must not lie before its peak.
      EXPECT_GE(peaks[i].edge_position, peaks[i].peak_position);
    }
  }
}

TEST(SideBoundary, FailsOnlyWhenAVoteMissesTheBins) {
  Edges edges;
  edges.draw(Axis::kHorizontal, {0, 50});  // Votes for the rows 49 to 52.
  // Four bins from 49 just hold the votes. Three bins lose row 52, and a start at 50 loses row 49,
  // so the search fails. Extreme angles throw votes out of any such range. With the lowest angle
  // above the highest no slope is tried, so no vote is lost and the search succeeds without a
  // peak.
  const struct {
    BinRange bins;
    double angle_min, angle_max;
    bool succeeds, found;
  } cases[] = {{{4, 49}, 0, 0, true, true},
               {{3, 49}, 0, 0, false, false},
               {{9, 50}, 0, 0, false, false},
               {{400, -200}, -1e9, 1e9, false, false},
               {{0, 0}, 1, 0, true, false}};
  for (const auto& each : cases) {
    LineSearch search = search_along(Axis::kHorizontal);
    search.bins = each.bins, search.angle_min = each.angle_min, search.angle_max = each.angle_max;
    LinePeaks peaks;
    EXPECT_EQ(
        find_line_peaks(search, edges.view(), {kSize, kSize, 1, kWholeImage}, kWholeImage, peaks),
        each.succeeds);
    EXPECT_EQ(peaks[0].found(), each.found);
  }
}

}  // namespace
}  // namespace numeric
