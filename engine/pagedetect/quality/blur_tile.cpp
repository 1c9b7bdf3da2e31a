/*
 * Samples one tile of a gray image twice. The first pass collects levels and differences between
 * close pixels, from which the noise and contrast of the tile are derived; these set the edge
 * thresholds. The second pass, which therefore has to come later, uses the thresholds to count
 * soft and sharp edges along rows and columns. The counts then give the verdicts, with the two
 * directions judged apart.
 */
#include "engine/pagedetect/quality/blur_tile.h"

#include <cstdlib>

#include "engine/imaging/measure/histograms.h"
#include "engine/rectify/background_model.h"

namespace eqpx::pagedetect {
namespace {

constexpr int kMinNoiseThreshold = 16;
constexpr int kNoisePerJitter = 3;

// Visits the tile's sample points, keeping `before` pixels clear of its top and left sides and
// `after` of the other two.
template <class Visit>
void for_each_sample(ImageView gray, const page_detect_settings_type& settings,
                     const tetragon_type& tile, int before, int after, Visit visit) {
  // A step of at least 1 keeps the loops below moving even if the setting is 0.
  const int step_x = std::clamp(settings.blur_illum_step_x, 1, gray.width());
  const int step_y = std::clamp(settings.blur_illum_step_y, 1, gray.height());
  const int top = std::max(0, truncate(std::min(tile.top_left.y, tile.top_right.y)));
  const int bottom =
      std::min(gray.height(), truncate(std::max(tile.bottom_left.y, tile.bottom_right.y)));
  for (int y = top + before; y < bottom - after; y += step_y) {
    const Interval span = tetragon_span_at_row(y, tile);
    const int end = std::min(span.last, gray.width()) - after;
    for (int x = std::max(span.first, 0) + before; x < end; x += step_x) visit(x, y);
  }
}

struct TileLevels {
  Histogram levels{};
  Histogram differences{};  // To the pixels two to the right and two below.
  int samples = 0;

  // The least difference that fewer than `percent` of all differences reach.
  int jitter(int percent) const {
    // Each sample adds two differences, one to the right and one below.
    const int64_t count = int64_t{2} * samples;
    const int64_t wanted = percent * count / 100;
    int64_t reaching = count;
    for (int difference = 1; difference < count_of(differences); ++difference) {
      // `reaching` now counts the differences of at least `difference`. Take 100 samples and 10
      // percent, so 20 of 200 are wanted: with 150 zeros, 40 ones and 10 twos it falls to 50 and
      // then to 10, and the result is 2. If `wanted` rounds down to 0 the count can't fall below
      // it, and the result is 0.
      reaching -= differences[difference - 1];
      if (reaching < wanted) return difference;
    }
    return 0;
  }

  // Without the darkest and the brightest hundredth.
  int contrast() const {
    if (samples == 0) return kWhite;
    // Below 100 samples this is 0 and nothing is cut off.
    const int tail = samples / 100;
    return level_reaching(levels, samples - tail) - level_reaching(levels, tail + 1);
  }
};

struct EdgeThresholds {
  int noise;  // A lesser rise is no edge.
  int edge;   // A greater rise is sharp.
  int flat;   // The largest difference beside a step.
};

// Adapts the edge setting to the tile. With a setting of 100, a margin of 20, jitter 4 and
// contrast 120, noise is 16, edge is min(100, 60) = 60 and flat is 20 * 60 / 100 = 12. Edge stays
// at twice the noise or more, which leaves room for soft edges between the two; in a noisy tile it
// can therefore exceed the setting.
EdgeThresholds choose_thresholds(const page_detect_settings_type& settings, int jitter,
                                 int contrast) {
  const int full_edge = std::max(settings.blur_illum_edge_threshold, 1);
  const int noise = std::max(kMinNoiseThreshold, kNoisePerJitter * jitter);
  const int edge = std::max(std::min(full_edge, contrast / 2), 2 * noise);
  return {noise, edge, truncate(1.0 * settings.blur_illum_margin * edge / full_edge)};
}

struct EdgeCounts {
  int soft = 0;
  int sharp = 0;

  // Of five pixels in a line.
  void add(int a, int b, int c, int d, int e, const EdgeThresholds& thresholds) {
    // A steep middle counts as a sharp edge or not at all, never as a soft one. With edge 60 and
    // flat 12, the pixels 20, 22, 90, 160, 162 are sharp: the middle rises by 138, both ends are
    // flat and 90 lies between them.
    if (std::abs(b - d) > thresholds.edge) {
      const bool flat_beside = std::max(std::abs(a - b), std::abs(d - e)) < thresholds.flat;
      const bool centred = (std::max(a, b) < c && c < std::min(d, e)) ||  //
                           (std::min(a, b) > c && c > std::max(d, e));
      sharp += flat_beside && centred;
      return;
    }
    const int rise = std::abs(a - e);
    if (rise <= thresholds.noise) return;
    // Each pixel must continue the rise or fall, so one equal pair rules out a ramp. With edge 60
    // and noise 16, 20, 35, 50, 65, 80 rises by 60 and is soft; 10, 30, 50, 70, 90 rises by 80 and
    // is sharp.
    const bool ramp = (a < b && b < c && c < d && d < e) || (a > b && b > c && c > d && d > e);
    if (ramp) ++(rise > thresholds.edge ? sharp : soft);
  }
};

}  // namespace

blur_tile_type measure_blur_tile(ImageView gray, const page_detect_settings_type& settings,
                                 const tetragon_type& tile) {
  TileLevels seen;
  // Two pixels are kept clear at the right and below because the differences read that far ahead.
  for_each_sample(gray, settings, tile, 0, 2, [&](int x, int y) {
    const int level = gray.row(y)[x];
    ++seen.levels[level];
    ++seen.differences[std::abs(level - gray.row(y)[x + 2])];
    ++seen.differences[std::abs(level - gray.row(y + 2)[x])];
    ++seen.samples;
  });
  const int jitter = seen.jitter(settings.blur_illum_jitter_perc);
  const EdgeThresholds thresholds = choose_thresholds(settings, jitter, seen.contrast());

  EdgeCounts in_rows;
  EdgeCounts in_columns;
  // The five-pixel lines reach two pixels to either side, within the three kept clear.
  for_each_sample(gray, settings, tile, 3, 3, [&](int x, int y) {
    const uint8_t* p = gray.row(y) + x;
    const auto below = [&](int rows) { return gray.row(y + rows)[x]; };
    in_rows.add(p[-2], p[-1], p[0], p[1], p[2], thresholds);
    in_columns.add(below(-2), below(-1), p[0], below(1), below(2), thresholds);
  });

  blur_tile_type verdict = {.soft_h = in_rows.soft,
                            .sharp_h = in_rows.sharp,
                            .soft_v = in_columns.soft,
                            .sharp_v = in_columns.sharp,
                            .clipped = seen.levels[kWhite],
                            .samples = seen.samples,
                            .jitter = jitter,
                            .edge_threshold = thresholds.edge,
                            .noise_threshold = thresholds.noise,
                            .flat_tolerance = thresholds.flat};
  verdict.undersaturated = jitter >= settings.undersaturated_threshold;
  verdict.oversaturated = verdict.samples > 0 && 100.0 * verdict.clipped / verdict.samples >
                                                     settings.oversaturated_perc_threshold;
  verdict.blank = std::max({verdict.soft_h, verdict.sharp_h, verdict.soft_v, verdict.sharp_v}) <
                  settings.blur_illum_blank_cutoff;
  for (const EdgeCounts& edges : {in_rows, in_columns}) {
    // Without soft edges a direction can't be blurry, and the ratio below would divide by 0.
    if (verdict.blank || edges.soft == 0) continue;
    const auto soft_percent = static_cast<int>(100LL * edges.soft / (edges.soft + edges.sharp));
    verdict.soft_percent = std::max(verdict.soft_percent, soft_percent);
    // This compares sharp edges with soft ones, not with the total: 30 soft and 10 sharp give a
    // soft share of 75 but a ratio of 33.3, which is blurry at a threshold of 40. One such
    // direction is enough.
    verdict.blurry |= 100.0 * edges.sharp / edges.soft < settings.blur_threshold;
  }
  return verdict;
}

}  // namespace eqpx::pagedetect
