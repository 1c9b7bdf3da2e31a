/*
 * Chooses the level that splits flat areas into black and white. A sampler walks the page on a
 * grid and uses the edge marks to sort gray levels into three histograms: flat pixels, flat pixels
 * beside bright edges and flat pixels beside the dark edges of strokes. Each level is then charged
 * for the pixels it would spoil, and the middle of the cheapest run wins. Samples from pictures
 * are counted apart and can yield a level of their own.
 */
#include "engine/binarize/brightness.h"

#include <numeric>

#include "engine/imaging/measure/histograms.h"
#include "engine/imaging/measure/profiles.h"

namespace eqpx::binarization {
namespace {

constexpr int kEdgeReach = 3;   // Pixels.
constexpr int kSideMargin = 8;  // Columns in which bright edges do not count as near.
constexpr int kSmoothingRadius = 3;

// The levels of flat pixels.
struct FlatLevels {
  Histogram all{};
  Histogram beside_bright{};  // These are paper,
  Histogram beside_dark{};    // and these are ink.
};

// Larger pages are sampled more sparsely.
int sampling_step(const tetragon_type& outline, int dpi, int step) {
  // A resolution of 0 would divide by zero below.
  if (dpi < 1) return 1;
  const int64_t width = std::clamp(truncate(outline.top_right.x - outline.top_left.x), 0, 1 << 20);
  const int64_t height =
      std::clamp(truncate(outline.bottom_left.y - outline.top_left.y), 0, 1 << 20);
  // Each division truncates, from left to right: 2550 by 3300 pixels at 300 dpi with a step of 2
  // give 3, 25, 3 and 33, and then 33 / 11 = 3.
  const int64_t size = int64_t{dpi} * step / 200 * width / dpi / 8 * height / dpi;
  return static_cast<int>(std::clamp<int64_t>(size / 11, 1, 1 << 20));
}

class FlatSampler {
 public:
  FlatSampler(ImageView gray, ImageView marks, const PageArea& area)
      : gray_(gray), marks_(marks), area_(area), rows_(area.rows(gray.height() - kEdgeReach)) {
    rows_.first = std::max(rows_.first, kEdgeReach);
    // The first row must be final before the spans are stored, since lookups subtract it from y.
    for (int y = rows_.first; y <= rows_.last; ++y) spans_.push_back(area.columns(y, gray.width()));
  }

  void sample(int step, FlatLevels& main, FlatLevels& picture) const {
    for (int y = rows_.first; y <= rows_.last; y += step) {
      const Interval span = spans_[y - rows_.first];
      const uint8_t* marks = marks_.row(y);
      const uint8_t* gray = gray_.row(y);
      // The step is at least 1, so the direct neighbours of x stay within the span.
      for (int x = span.first + step; x < span.last - step; x += step) {
        if (area_.is_scanner_background(x, y)) continue;
        FlatLevels& levels = area_.is_picture(x, y) ? picture : main;
        if (marks[x] == kFlat) {
          ++levels.all[gray[x]];
        } else if (marks[x] == kBrightEdge) {
          // A flat pixel is counted once for each sampled edge that it touches.
          for_flat_neighbours(x, y, [&](int level) { ++levels.beside_bright[level]; });
        } else if (has_flat_neighbour(x, y) && is_near_bright_edge(x, y)) {
          for_flat_neighbours(x, y, [&](int level) { ++levels.beside_dark[level]; });
        }
      }
    }
  }

 private:
  template <class Visitor>
  void for_flat_neighbours(int x, int y, Visitor visit) const {
    for (int row = y - 1; row <= y + 1; ++row) {
      for (int column = x - 1; column <= x + 1; ++column) {
        if (marks_.row(row)[column] == kFlat) visit(gray_.row(row)[column]);
      }
    }
  }

  bool has_flat_neighbour(int x, int y) const {
    bool found = false;
    for_flat_neighbours(x, y, [&](int) { found = true; });
    return found;
  }

  // Dark pixels without a bright side are the noise of a shadow, not the rim of a stroke.
  bool is_near_bright_edge(int x, int y) const {
    const int last_row = std::min(y + kEdgeReach, rows_.last);
    for (int row = std::max(y - kEdgeReach, rows_.first); row <= last_row; ++row) {
      const Interval span = spans_[row - rows_.first];
      // The window of 7 by 7 pixels is trimmed to the sampled rows, their spans and the side
      // margins.
      const int last = std::min({x + kEdgeReach, span.last, marks_.width() - kSideMargin});
      for (int column = std::max({x - kEdgeReach, span.first, kSideMargin}); column <= last;
           ++column) {
        if (marks_.row(row)[column] == kBrightEdge) return true;
      }
    }
    return false;
  }

  ImageView gray_;
  ImageView marks_;
  const PageArea& area_;
  Interval rows_;
  Vector<Interval> spans_;
};

// A level costs for cutting through flat areas, for blackening paper and for whitening ink.
int cheapest_level(const FlatLevels& levels, const binarize_settings_type& settings) {
  const Vector<int> flat = smooth_int_profile(levels.all, kSmoothingRadius);
  std::array<int64_t, kMaxLevel + 1> costs;
  int64_t paper_lost = 0;
  // Ink starts out as wholly lost, because at level 0 nothing is black.
  int64_t ink_lost =
      std::accumulate(levels.beside_dark.begin(), levels.beside_dark.end(), int64_t{0});
  for (int level = 0; level <= kMaxLevel; ++level) {
    paper_lost += levels.beside_bright[level];
    costs[level] = int64_t{settings.penalty_flat} * flat[level] +
                   settings.penalty_bright * paper_lost + settings.penalty_dark * ink_lost;
    // Subtracted only after the cost is taken, since a pixel equal to the level stays white: ink
    // of level 40 is still lost at 40 and kept from 41 on.
    ink_lost -= levels.beside_dark[level];
  }

  const int lowest = clamp_to_byte(settings.min_auto_brightness);
  // The upper limit cannot fall below the lower one, so the range holds at least one level.
  const int highest = std::max<int>(lowest, clamp_to_byte(settings.max_auto_brightness));
  const auto end = costs.begin() + highest + 1;
  const auto best = std::min_element(costs.begin() + lowest, end);
  const auto plateau_end = std::find_if(best, end, [&](int64_t cost) { return cost != *best; });
  // Without samples all costs are 0, and limits of 100 and 180 give 100 + 81 / 2 = 140.
  return static_cast<int>((best - costs.begin()) + (plateau_end - best) / 2);
}

}  // namespace

BrightnessThresholds auto_brightness_threshold(ImageView gray, ImageView marks,
                                               const PageArea& area,
                                               const binarize_settings_type& settings) {
  FlatLevels main;
  FlatLevels picture;
  FlatSampler(gray, marks, area)
      .sample(sampling_step(area.outline, gray.x_dpi(), settings.step), main, picture);
  BrightnessThresholds thresholds{cheapest_level(main, settings)};
  // Without a picture mask, this level keeps its default.
  if (!area.picture_mask.empty()) thresholds.picture = cheapest_level(picture, settings);
  return thresholds;
}

}  // namespace eqpx::binarization
