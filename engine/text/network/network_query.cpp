#include "engine/text/network/network_query.h"

#include "engine/text/network/arithmetic/fixed_point.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace eqpx {
namespace {

constexpr int kDirections = 4;

// A classifier and where its answer goes.
struct Request {
  const char_network_type* classifier;
  Scores* scores;
  Lead lead;
  bool settled = false;
};

// The least and the most that one look can add to an output's score. Outputs that some layer
// writes are logistic values; any other output node still holds a feature.
std::pair<double, double> look_range(const char_network_type& classifier) {
  for (int k = 0; k < classifier.output_count; ++k) {
    const int node = classifier.first_output_node + k;
    const bool written = std::ranges::any_of(classifier.layers, [&](const NetworkLayer& layer) {
      return layer.out_start <= node && node < layer.out_start + layer.out_count;
    });
    if (!written) return {INT16_MIN * (1.0 / kSigmoidOne), INT16_MAX * (1.0 / kSigmoidOne)};
  }
  return {0.0, 1.0};
}

// Whether the looks left can no longer lift the lead's label more than its margin above every
// other output of `passes` looks in all. The scores are exact sums of multiples of a power of two;
// only the final division can round, by far less than the slack.
bool lead_out_of_reach(const Request& request, int looks_left, int passes) {
  constexpr double kSlack = 1e-9;
  const Scores& sums = *request.scores;
  const int label = request.lead.label;
  if (label < 0 || label >= sums.size() || sums.size() < 2) return false;
  const auto [least, most] = look_range(*request.classifier);
  double rival = -std::numeric_limits<double>::infinity();
  for (int k = 0; k < sums.size(); ++k) {
    if (k != label) rival = std::max(rival, sums[k] + looks_left * least);
  }
  return (sums[label] + looks_left * most - rival) / passes < request.lead.margin - kSlack;
}

// Adds a look at features turned `turns` quarter turns, naming directions as before the turns.
void add_turned_directions(const Request& request, const FeatureMap& features, int turns) {
  Scores turned(request.scores->size());
  evaluate_network(*request.classifier, features, turned);
  for (int k = 0; k < turned.size(); ++k) {
    (*request.scores)[k] += turned[k < kDirections ? (turns + k) % kDirections : k];
  }
}

void answer(const CharGrid& grid, const char_network_type& filters, const Averaging& averaging,
            std::span<Request> requests) {
  const bool shifted = averaging.mode == Averaging::kShifted;
  const int passes =
      averaging.mode == Averaging::kSingle ? 1 : std::max(averaging.passes, shifted ? 0 : 1);
  for (const Request& request : requests) {
    *request.scores = Scores(request.classifier->output_count);
  }

  FeatureMap features = compute_features(filters, grid);
  auto open = std::ssize(requests);
  for (int pass = 0; pass < passes && open > 0; ++pass) {
    if (pass > 0 && shifted) features = compute_features(filters, shift_char_grid(pass, grid));
    if (pass > 0 && !shifted) rotate_feature_map(features);
    for (Request& request : requests) {
      if (request.settled) continue;
      if (averaging.rotate_outputs && !shifted) {
        add_turned_directions(request, features, pass);
      } else {
        evaluate_network(*request.classifier, features, *request.scores);
      }
      if (lead_out_of_reach(request, passes - 1 - pass, passes)) {
        request.settled = true;
        --open;
      }
    }
  }
  if (passes < 2) return;
  for (const Request& request : requests) {
    for (double& score : *request.scores) score /= passes;
  }
}

bool holds_classifier(NetworkRegistry registry, int slot) {
  return slot > char_slot::kFeatures && slot < std::min(count_of(registry), char_slot::kCount) &&
         registry[slot].loaded();
}

}  // namespace

void run_char_network(const CharGrid& grid, NetworkRegistry registry, const NetworkQuery& query,
                      SlotScores& scores) {
  std::array<Request, char_slot::kCount> requests;
  size_t count = 0;
  for (int slot = query.first_slot; slot < query.first_slot + query.slot_count; ++slot) {
    const bool clears = query.averaging.mode == Averaging::kShifted;
    if (!holds_classifier(registry, slot)) {
      if (clears && slot >= 0 && slot < char_slot::kCount) scores[slot] = Scores();
      continue;
    }
    const char_network_type& classifier = registry[slot];
    if ((query.slot_mask & slot_bit(slot)) && (classifier.enabled || !query.enabled_only)) {
      requests[count++] = {&classifier, &scores[slot], query.leads[slot]};
    } else if (clears) {
      scores[slot] = Scores(classifier.output_count);
    }
  }
  if (count == 0) return;
  answer(grid, registry[char_slot::kFeatures], query.averaging, {requests.data(), count});
}

Scores run_char_network(const CharGrid& grid, NetworkRegistry registry, int slot,
                        const Averaging& averaging) {
  Scores scores;
  if (holds_classifier(registry, slot)) {
    Request request{&registry[slot], &scores};
    answer(grid, registry[char_slot::kFeatures], averaging, {&request, 1});
  }
  return scores;
}

}  // namespace eqpx
