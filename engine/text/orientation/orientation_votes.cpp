/*
 * Turns the components of a page into votes for four directions, kept apart by script, and picks
 * the script to believe. DirectionReader drops components of unsuitable shape, shows the others to
 * the networks of the enabled scripts and passes the scores to its caller. Collecting counts them
 * until a script has enough votes; deciding needs nothing but the finished table, so tables can be
 * added together before it. Sampling takes the same route but draws the accepted components
 * instead of counting them.
 */
#include "engine/text/orientation/orientation_votes.h"

#include <cmath>
#include <numeric>

#include "engine/imaging/measure/shape.h"
#include "engine/text/network/char_region.h"
#include "engine/text/network/char_sampler.h"
#include "engine/text/network/network_registry.h"

namespace eqpx {
namespace {

constexpr int kVisitingStride = 997;

int total(const DirectionVotes& votes) { return std::accumulate(votes.begin(), votes.end(), 0); }

// Shows the regions of a page to the direction networks.
class DirectionReader {
 public:
  DirectionReader(ImageView page, const orientation_settings_type& settings)
      : page_(page), settings_(settings), limits_(shape_limits(settings, page.x_dpi())) {}

  // Calls `listen(script, scores)` for each network that is asked about the region.
  template <class Listener>
  void read(const region_type& region, Listener listen) {
    if (!has_char_shape(limits_, page_, region)) return;
    const RunProfiles profiles = region_run_profiles(region, page_);
    // Two limits apply to the strokes crossed: beyond this one the region is dropped, beyond the
    // lower one below it goes to fewer networks.
    if (!is_mostly_simple(profiles, limits_.run_threshold)) return;

    // Only the ideographic scripts have characters of many strokes.
    const bool complex = !is_mostly_simple(profiles, settings_.max_transitions_simple);
    NetworkQuery query{.averaging = {Averaging::kRotated, settings_.num_act_to_avg, true}};
    for (int script = 0; script < kScriptCount; ++script) {
      const int slot = kFirstScriptSlot + script;
      // For a complex region the registry's enabled flag decides as well, which leaves the slots
      // loaded with their bit set, 2 and 3.
      if (settings_.scripts[script].enabled && (!complex || networks_[slot].enabled)) {
        query.slot_mask |= slot_bit(slot);
      }
    }
    const Image alone = isolate_region(region);
    run_char_network(sample_char_grid(alone, alone.bounds()), networks_, query, scores_);
    for (int script = 0; script < kScriptCount; ++script) {
      const int slot = kFirstScriptSlot + script;
      // scores_ is reused from region to region, so a slot outside the mask may still hold the
      // scores of an earlier one.
      if (query.slot_mask & slot_bit(slot)) listen(script, scores_[slot]);
    }
  }

 private:
  ImageView page_;
  const orientation_settings_type& settings_;
  CharShapeLimits limits_;
  NetworkRegistry networks_ = orientation_networks();
  SlotScores scores_;
};

// Visits each region once, spread over the page, for as long as `visit` returns true.
template <class Visitor>
void visit_scattered(const region_list_type& regions, Visitor visit) {
  const size_t count = regions.size();
  // The walk meets each index once only if stride and count share no factor. A multiple of 997
  // therefore starts from 991, and the stride then shrinks until it fits, at worst to 1. With 10
  // regions, 997 gives the order 0, 7, 4, 1, 8 and so on.
  size_t stride = count % kVisitingStride == 0 ? 991 : kVisitingStride;
  while (count > 0 && std::gcd(stride, count) != 1) --stride;
  for (size_t k = 0; k < count && visit(regions[k * stride % count]); ++k) {
  }
}

// A character such as S or H tells the axis but not which end is up.
bool is_oriented(const Scores& scores, int threshold_percent) {
  const Ranking ranking = argmax_scores(scores);
  const double across = std::max(scores[(ranking.best + 1) % kDirectionCount],
                                 scores[(ranking.best + 3) % kDirectionCount]);
  // Either a clear winner or a clear axis will do. With a threshold of 50, scores of 0.8 up, 0.3
  // right, 0.7 down and 0.2 left miss the margin, 10 against 50, but pass on the axis, 50 against
  // 25.
  return ranking.margin * 100 >= threshold_percent ||
         (ranking.best_score - across) * 100 >= threshold_percent / 2;
}

// Measures the other directions as percentages of the winner's votes, so the winner must have at
// least one. Votes of 40, 5, 10 and 2 give 12 and 5 across and 25 opposite.
bool is_clear_majority(const OrientationDecision& decision, const script_settings_type& limits) {
  const int best = decision.direction();
  const auto percent = [&](int turn) {
    return int64_t{decision.votes[(best + turn) % kDirectionCount]} * 100 / decision.votes[best];
  };
  return std::max(percent(1), percent(3)) < limits.max_cross_perc &&
         percent(2) <= limits.max_opp_perc;
}

}  // namespace

CharShapeLimits shape_limits(const orientation_settings_type& settings, int dpi) {
  // Prorating takes the setting as pixels at 200 dpi: a side of 10 becomes 15 at 300 dpi. The
  // wider type keeps the product from overflowing.
  const int64_t side = settings.min_width_height;
  return {
      .run_threshold = settings.max_transitions_complex,
      .min_side =
          static_cast<int>(settings.prorate_min_width_height == 1 ? side * dpi / 200 : side),
      .max_density_percent = settings.max_blackness_perc,
      .min_density_percent = settings.min_blackness_perc,
      .size_divisor = settings.max_comp_page_ratio,
      .max_aspect = settings.max_wh_hw_ratio,
      .round_limit = settings.aspect_ratio_allow,
      .elongation_floor = settings.aspect_ratio_kill,
      .min_area = settings.min_pixels,
      .angle_tolerance = settings.thr_angle_dev_45,
  };
}

int OrientationDecision::direction() const {
  // Without votes the first element wins, which is kUp, so callers have to look at the votes or
  // the confidence too.
  return static_cast<int>(std::ranges::max_element(votes) - votes.begin());
}

VoteTable collect_orientation_votes(ImageView page, const region_list_type& regions,
                                    const orientation_settings_type& settings) {
  VoteTable table{};
  DirectionReader reader(page, settings);
  visit_scattered(regions, [&](const region_type& region) {
    bool enough = false;
    reader.read(region, [&](int script, const Scores& scores) {
      const Ranking ranking = argmax_scores(scores);
      // The margin is cut to whole percent before the test, so 0.457 counts as 45.
      if (truncate(ranking.margin * 100) < settings.scripts[script].confidence_thr) return;
      ++table[script][ranking.best];
      // Accumulated rather than returned at once: the other scripts still vote on this region
      // before the visit ends, and one region can add a vote to several scripts.
      enough |= total(table[script]) >= settings.speed_accuracy;
    });
    return !enough;
  });
  return table;
}

OrientationDecision decide_orientation(const VoteTable& table,
                                       const orientation_settings_type& settings) {
  OrientationDecision choice;
  std::optional<double> least_dissent;  // Among the scripts with enough votes.
  for (int script = 0; script < kScriptCount; ++script) {
    if (!settings.scripts[script].enabled) continue;
    OrientationDecision candidate{static_cast<Script>(script), table[script]};
    const int most = std::ranges::max(candidate.votes);
    // The floor of 1 holds even if the setting is 0 or less, because `most` is a divisor below.
    if (most < std::max(1, settings.min_acceptance_count)) {
      // A script with too few votes is a stopgap, taken only until one with enough turns up. Ties
      // keep the earlier script.
      if (!least_dissent && most > std::ranges::max(choice.votes)) choice = candidate;
      continue;
    }
    candidate.confident = is_clear_majority(candidate, settings.scripts[script]);
    // Votes of 40, 5, 10 and 2 give 17 / 40, or 0.425; a unanimous script gives 0.
    const double dissent = static_cast<double>(total(candidate.votes) - most) / most;
    // An unsure script cannot displace a confident one, however small its dissent. A confident one
    // must still have less dissent than the choice so far, if that had enough votes.
    if ((candidate.confident || !choice.confident) && dissent < least_dissent.value_or(HUGE_VAL)) {
      choice = candidate;
      least_dissent = dissent;
    }
  }
  return choice;
}

Status check_orientation_input(ImageView page, const orientation_settings_type& settings) {
  if (settings.speed_accuracy < 1) return return_error(Status::kBadSpeedAccuracy);
  // The stride is in bytes and the width in 1-bit pixels, hence the factor of 8.
  if (int64_t{page.stride()} * 8 < page.width()) return return_error(Status::kBadLineWidth);
  return Status::kOk;
}

Status recognize_orientation_samples(ImageView page, const region_list_type& regions,
                                     const orientation_settings_type& settings, Image& samples,
                                     int& count) {
  EQPX_TRY(check_orientation_input(page, settings));
  samples = make_image(page.format(), kWhite);
  count = 0;
  DirectionReader reader(page, settings);
  visit_scattered(regions, [&](const region_type& region) {
    // Here the setting is an upper limit, tested before reading so that no network runs once
    // enough samples are drawn.
    if (count >= settings.min_acceptance_count) return false;
    bool accepted = false;
    reader.read(region, [&](int script, const Scores& scores) {
      // One sure script is enough, and a region that several accept is still drawn and counted
      // once.
      accepted |= is_oriented(scores, settings.scripts[script].confidence_thr);
    });
    if (accepted) {
      bitonal_clear_runs(samples, region.runs);
      ++count;
    }
    return true;
  });
  return Status::kOk;
}

}  // namespace eqpx
