/*
 * Finds where the ink of a text line starts and ends, or where each of its groups does, from a
 * profile of ink per column. The profile is first cut into runs of columns above a threshold, and
 * the request then decides how the runs are joined and matched to the expected widths and gaps.
 * Starts and ends are both inclusive columns. The result begins as the whole line, and several
 * paths leave it or return to it when the ink does not fit.
 */
#include "engine/zones/common/line_alignment.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "engine/core/memory.h"

namespace eqpx {
namespace {

int ink_threshold(int line_height) {
  // A height of 50 gives 5 and one of 12 gives 2 by the lower bound; above 89 the threshold stays
  // at 8.
  const int threshold = line_height <= 89 ? line_height / 10 : 8;
  return std::max(threshold, 2);
}

// The nearest value to `target`, then the nearest others closer than `limit`.
std::array<int, 3> nearest_three(std::span<const int> values, int target, int limit) {
  std::array<int, 3> chosen{kNoCandidate, kNoCandidate, kNoCandidate};
  for (int slot = 0; slot < 3; ++slot) {
    int best = -1;
    for (int i = 0; i < count_of(values); ++i) {
      if (std::ranges::find(chosen, values[i]) != chosen.end()) continue;
      const int distance = std::abs(values[i] - target);
      // The limit spares the first slot, so the nearest value is kept however far away it is. For
      // values 3, 9 and 40 with target and limit 10, the result is 9, then 3, and 40 is left out.
      if (slot > 0 && distance >= limit) continue;
      if (best < 0 || distance < std::abs(values[best] - target)) best = i;
    }
    // The later slots would find nothing either and keep kNoCandidate.
    if (best < 0) break;
    chosen[slot] = values[best];
  }
  return chosen;
}

void free_width(const InkRuns& runs, int width, const AlignmentRequest& request,
                LineAlignment& result) {
  Vector<int> starts, ends;
  for (int i = 0; i < runs.count(); ++i) {
    // Runs closer than the limit become one. The distance is that of the column numbers, so a run
    // ending at 10 and one starting at 14 are 4 apart.
    if (!ends.empty() && runs.starts[i] - ends.back() < request.gap_limit) {
      ends.back() = runs.ends[i];
    } else {
      starts.push_back(runs.starts[i]);
      ends.push_back(runs.ends[i]);
    }
  }
  int best = -1;
  for (int i = 0; i < count_of(starts); ++i) {
    const int length = ends[i] - starts[i];
    // The longest joined run wins, the first of equal ones; a run of a single column has length 0
    // and is not considered.
    if (length > 0 && (best < 0 || length > ends[best] - starts[best])) best = i;
  }
  if (best >= 0) result.starts[0] = starts[best], result.ends[0] = ends[best];
  // Ink no longer than the expected width is not relied on, and the whole line is used instead.
  if (result.starts[0] >= result.ends[0] - request.expected_width) {
    result.starts[0] = 0, result.ends[0] = width - 1;
  }
}

void single_run(const InkRuns& runs, int width, const AlignmentRequest& request,
                LineAlignment& result) {
  const int h = request.expected_width;
  int start = runs.starts[0], end = runs.ends[0];
  const int deviation = std::abs(end - start - h);
  // Only a run that is too narrow falls back to the whole line. With 100 expected, a length of 85
  // does so, while 115 keeps its own ends.
  if (end - start < h && deviation > h / 10) start = 0, end = width - 1;
  result.starts[0] = start, result.ends[0] = end;
  int64_t score = deviation;
  // One run shows none of the gaps between groups, so each expected gap that the request lists is
  // added to the score as missing.
  for (int k = 0; k + 1 < request.group_count && k < count_of(request.group_gaps); ++k) {
    score += request.group_gaps[k];
  }
  result.score = static_cast<int>(std::min<int64_t>(score, kRejectedScore));
}

// Keeps the three spans, from the start of one run to the end of the same or a later one, whose
// widths come closest to the expected one, and then prefers the span with the most ink.
void one_group(std::span<const int> profile, const InkRuns& runs, const AlignmentRequest& request,
               LineAlignment& result) {
  const int h = request.expected_width;
  struct Pair {
    int s = 0, e = 0, deviation = std::numeric_limits<int>::max();
  };
  std::array<Pair, 3> kept{};
  // The first run alone fills one place from the beginning, so at least one kept span has a real
  // deviation and `best` below is never null.
  kept[0] = {0, 0, std::abs(runs.ends[0] - runs.starts[0] - h)};
  for (int s = 0; s < runs.count(); ++s) {
    for (int e = s; e < runs.count(); ++e) {
      if (s == 0 && e == 0) continue;
      const Pair pair{s, e, std::abs(runs.ends[e] - runs.starts[s] - h)};
      // Into the place of the worst kept pair that it beats.
      auto worst = std::ranges::max_element(kept, {}, &Pair::deviation);
      if (pair.deviation < worst->deviation) *worst = pair;
    }
  }
  int64_t best_sum = -1;
  const Pair* best = nullptr;
  for (const Pair& pair : kept) {
    if (pair.deviation == std::numeric_limits<int>::max()) continue;
    int64_t sum = 0;
    // With 100 expected, a span that is off by 9 is weighed by its ink and one that is off by 10
    // counts as 0. If no span has any weight, the first one kept stays.
    if (pair.deviation < h / 10) {
      for (int x = runs.starts[pair.s]; x <= runs.ends[pair.e]; ++x) sum += profile[x];
    }
    if (sum > best_sum) best_sum = sum, best = &pair;
  }
  const int start = runs.starts[best->s], end = runs.ends[best->e];
  // A span that is too wide is still used; one that is too narrow by more than a tenth gives way
  // to the whole line.
  if (best->deviation > h / 10 && end - start < h) {
    result.starts[0] = 0, result.ends[0] = count_of(profile) - 1;
  } else {
    result.starts[0] = start, result.ends[0] = end;
  }
}

// The cheapest assignment of runs to groups; of equal ones the first in the order of
// (s0, e0, s1, e1, ...). Worked from the last group back, so that the cost stays polynomial.
void several_groups(const InkRuns& runs, const AlignmentRequest& request, LineAlignment& result) {
  const int n = request.group_count, r = runs.count();
  // A quarter of the largest value leaves room to add costs without overflow.
  constexpr int64_t kNone = std::numeric_limits<int64_t>::max() / 4;
  const auto width_cost = [&](int k, int s, int e) {
    return int64_t{std::abs(runs.ends[e] - runs.starts[s] - request.group_widths[k])};
  };
  const auto gap_cost = [&](int k, int e, int s) {
    return int64_t{std::abs(runs.starts[s] - runs.ends[e] - request.group_gaps[k])};
  };
  // from_start[k][s]: groups k.. when group k starts at run s; after_end[k][e]: groups k + 1..
  // when group k ends at run e.
  Vector<Vector<int64_t>> from_start(n, Vector<int64_t>(r, kNone));
  Vector<Vector<int64_t>> after_end(n, Vector<int64_t>(r, kNone));
  // Group k needs the costs of group k + 1, hence the backward order. Take widths of 20 and 20, a
  // gap of 10 and runs 0-20, 30-45 and 47-50: giving the second group both later runs costs 0,
  // giving it only the middle one costs 5.
  for (int k = n - 1; k >= 0; --k) {
    for (int e = 0; e < r; ++e) {
      if (k == n - 1) {
        // Runs left over after the last group cost nothing, and neither do those before the first.
        after_end[k][e] = 0;
        continue;
      }
      // Runs between e and s are skipped; only the distance from the one to the other is charged.
      for (int s = e + 1; s < r; ++s) {
        if (from_start[k + 1][s] >= kNone) continue;
        after_end[k][e] = std::min(after_end[k][e], gap_cost(k, e, s) + from_start[k + 1][s]);
      }
    }
    for (int s = 0; s < r; ++s) {
      for (int e = s; e < r; ++e) {
        if (after_end[k][e] >= kNone) continue;
        from_start[k][s] = std::min(from_start[k][s], width_cost(k, s, e) + after_end[k][e]);
      }
    }
  }
  int s = 0;
  for (int candidate = 1; candidate < r; ++candidate) {
    // The strict comparison keeps the earliest start among equal costs.
    if (from_start[0][candidate] < from_start[0][s]) s = candidate;
  }
  if (from_start[0][s] >= kNone) {
    result.score = request.expected_width;
    return;
  }
  result.score = static_cast<int>(std::min<int64_t>(from_start[0][s], kRejectedScore));
  // Walks the tables forwards and takes the first end and the first next start that reproduce the
  // stored minimum exactly. Both searches stop because each minimum came from one of these
  // candidates; a change to the cost terms must be made in both passes alike.
  for (int k = 0; k < n; ++k) {
    int e = s;
    while (width_cost(k, s, e) + after_end[k][e] != from_start[k][s]) ++e;
    result.starts[k] = runs.starts[s];
    result.ends[k] = runs.ends[e];
    if (k + 1 == n) break;
    int next = e + 1;
    while (gap_cost(k, e, next) + from_start[k + 1][next] != after_end[k][e]) ++next;
    s = next;
  }
}

}  // namespace

// With threshold 3, the profile 0 5 5 0 4 4 gives the runs 1-2 and 4-5. The profile must not be
// empty, as its first column is read at once.
InkRuns find_ink_runs(std::span<const int> profile, int threshold) {
  InkRuns runs;
  const int width = count_of(profile);
  int start = profile[0] >= threshold ? 0 : -1;
  for (int x = 0; x + 1 < width; ++x) {
    const bool here = profile[x] >= threshold, next = profile[x + 1] >= threshold;
    if (!here && next) start = x + 1;
    if (here && !next && start >= 0) {
      runs.starts.push_back(start);
      runs.ends.push_back(x);
      start = -1;
    } else if (here && next && x + 1 == width - 1 && start >= 0) {
      // A run that is still open at the last column has no falling edge to close it, so it is
      // closed here.
      runs.starts.push_back(start);
      runs.ends.push_back(width - 1);
      start = -1;
    }
  }
  return runs;
}

LineAlignment search_zone_line_alignment(std::span<const int> profile,
                                         const AlignmentRequest& request) {
  LineAlignment result;
  const int width = count_of(profile);
  result.ends[0] = width - 1;
  // Keeps an empty profile away from the search for runs.
  if (width < 2) return result;
  const InkRuns runs = find_ink_runs(profile, ink_threshold(request.line_height));
  if (runs.count() == 0) return result;

  if (request.want_candidates) {
    // Left edges are compared with the margin itself and right edges with the same margin counted
    // from the right end.
    result.left_candidates = nearest_three(runs.starts, request.edge_margin, request.edge_margin);
    result.right_candidates =
        nearest_three(runs.ends, width - request.edge_margin, request.edge_margin);
  }
  // The order of these cases matters: a gap limit overrides the group count, and a single run is
  // handled before the number of groups is looked at.
  if (request.gap_limit > 0) {
    free_width(runs, width, request, result);
  } else if (runs.count() == 1) {
    single_run(runs, width, request, result);
  } else if (request.group_count == 1) {
    one_group(profile, runs, request, result);
  } else if (request.group_count < 1) {
    result.score = kRejectedScore;
  } else if (request.group_count > kMaxFieldGroups) {
    // Checked before several_groups, which writes one start and one end for each group.
    result.score = kRejectedScore;
    result.starts.fill(runs.starts[0]);
    result.ends.fill(runs.ends[0]);
  } else if (runs.count() < request.group_count) {
    // Too few runs to give each group its own, so the line stays whole and the expected width
    // serves as the score.
    result.score = request.expected_width;
  } else {
    several_groups(runs, request, result);
  }
  return result;
}

}  // namespace eqpx
