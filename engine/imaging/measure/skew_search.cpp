/*
 * Rates candidate angles by how sharply the transitions pile up when their lists are sheared to
 * undo each angle. A coarse pass over the allowed offsets finds the two best, a second pass in
 * single tenths covers the ground between and around them, and a parabola then places the peak
 * between tenths. Scores are kept by offset, so the passes share them, and the confidence is read
 * from what the passes have left there and must come last.
 */
#include "engine/imaging/measure/skew_search.h"

#include <cmath>

#include "engine/core/geometry.h"

namespace eqpx::imaging {
namespace {

// Offsets from the starting angle are counted in tenths of a degree.
constexpr int kMaxOffset = 200;
constexpr int kCoarseStep = 5;
constexpr int kMinRivalDistance = 10;
constexpr double kMaxAngleDegrees = 44;
constexpr int64_t kNotScored = -1;

// The sum of the squared counts of the entries, once list i is shifted by i times the slope.
int64_t sheared_profile_energy(const Vector<Vector<int>>& lists, int capacity, double slope) {
  // Below 1 the shift stays within `count` either way, so entries under `capacity` cannot leave
  // the bins. A NaN slope fails this test too.
  if (!(std::abs(slope) < 1)) return 0;
  const int count = count_of(lists);
  Vector<int> bins(2 * (count + capacity));
  for (int i = 0; i < count; ++i) {
    const int shift = count + true_int(i * slope);
    for (const int entry : lists[i]) ++bins[entry + shift];
  }
  int64_t energy = 0;
  // Squaring rewards alignment: four entries in one bin give 16, in four bins only 4.
  for (const int64_t bin : bins) energy += square(bin);
  return energy;
}

class SkewSearch {
 public:
  // An offset stands for the angle start - offset / 10. A start of 30 gives offsets -140 to 200,
  // angles 44 down to 10; a start of 70 gives 260 to 200, which is empty.
  SkewSearch(const Transitions& transitions, double start_angle)
      : transitions_(transitions),
        start_(start_angle),
        range_{std::max(-kMaxOffset, truncate((start_angle - kMaxAngleDegrees) * 10)),
               std::min(kMaxOffset, truncate((start_angle + kMaxAngleDegrees) * 10))} {
    scores_.fill(kNotScored);
  }

  SkewEstimate run() {
    if (range_.empty()) return {start_, 0};
    const int best = best_offset(range_, kCoarseStep);
    const int second = best_offset(range_, kCoarseStep, best);
    // Best 10 and second 15 give the window 5 to 20.
    const Interval window{std::max(std::min(best, second) - kCoarseStep, range_.first),
                          std::min(std::max(best, second) + kCoarseStep, range_.last)};
    const int peak = best_offset(window, 1);
    return {start_ - refined(peak) / 10, confidence(peak)};
  }

 private:
  int64_t& stored(int offset) { return scores_[offset + kMaxOffset]; }

  int64_t energy_at(int offset) const {
    const double slope = std::tan(radians(offset / 10.0 - start_));
    const auto& columns = transitions_.by_column;
    const auto& bands = transitions_.by_band;
    return sheared_profile_energy(columns, count_of(bands), slope) +
           sheared_profile_energy(bands, count_of(columns), -slope);
  }

  // The first with the highest score.
  int best_offset(Interval offsets, int step, int excluded = kMaxOffset + 1) {
    int best = offsets.first;
    int64_t best_score = kNotScored;
    for (int offset = offsets.first; offset <= offsets.last; offset += step) {
      if (stored(offset) == kNotScored) stored(offset) = energy_at(offset);
      if (offset != excluded && stored(offset) > best_score) {
        best = offset;
        best_score = stored(offset);
      }
    }
    return best;
  }

  // The top of the parabola through the peak and its neighbours.
  double refined(int peak) {
    // Scored directly, since a neighbour of offset -200 or 200 has no place in the array.
    const int64_t before = energy_at(peak - 1);
    const int64_t after = energy_at(peak + 1);
    const auto curvature = static_cast<double>(before + after - 2 * stored(peak));
    if (curvature == 0) return peak;
    // Scores of 80, 100 and 90 give 0.5 * -10 / -30, so the top lies 0.17 towards the higher
    // neighbour.
    return peak + std::clamp(0.5 * static_cast<double>(before - after) / curvature, -1.0, 1.0);
  }

  // The highest score from where, a degree or more away, the peak's flank first rises again.
  int64_t rival_towards(int direction, int peak) {
    int64_t rival = kNotScored;
    int64_t previous = stored(peak);
    for (int offset = peak + direction; range_.contains(offset); offset += direction) {
      const int64_t score = stored(offset);
      // Outside the fine window just the coarse offsets have scores.
      if (score == kNotScored) continue;
      const bool rises = score > previous && std::abs(offset - peak) >= kMinRivalDistance;
      if (rises || rival != kNotScored) rival = std::max(rival, score);
      previous = score;
    }
    return rival;
  }

  int confidence(int peak) {
    const int64_t top = stored(peak);
    if (top <= 0) return 0;
    int64_t lowest = top;
    for (const int64_t score : scores_) {
      if (score != kNotScored) lowest = std::min(lowest, score);
    }
    // A top of 900 with a rival of 600 gives 50; a rival of a third of the top or less gives 100.
    const int64_t rival = std::max({lowest, rival_towards(-1, peak), rival_towards(1, peak)});
    return static_cast<int>(std::min<int64_t>(150 * (top - rival) / top, 100));
  }

  const Transitions& transitions_;
  double start_;
  Interval range_;
  std::array<int64_t, 2 * kMaxOffset + 1> scores_;
};

}  // namespace

SkewEstimate search_skew_by_projection(const Transitions& transitions, double start_angle) {
  return SkewSearch(transitions, start_angle).run();
}

}  // namespace eqpx::imaging
