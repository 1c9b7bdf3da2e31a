#include "engine/text/network/network_query.h"

#include <algorithm>

namespace eqpx {
namespace {

constexpr int kDirections = 4;

// A classifier and where its answer goes.
struct Request {
  const char_network_type* classifier;
  Scores* scores;
};

// Adds a look at features turned `turns` quarter turns, naming directions as before the turns.
void add_turned_directions(const Request& request, const FeatureMap& features, int turns) {
  Scores turned(request.scores->size());
  evaluate_network(*request.classifier, features, turned);
  for (int k = 0; k < turned.size(); ++k) {
    (*request.scores)[k] += turned[k < kDirections ? (turns + k) % kDirections : k];
  }
}

void answer(const CharGrid& grid, const char_network_type& filters, const Averaging& averaging,
            std::span<const Request> requests) {
  const bool shifted = averaging.mode == Averaging::kShifted;
  const int passes =
      averaging.mode == Averaging::kSingle ? 1 : std::max(averaging.passes, shifted ? 0 : 1);
  for (const Request& request : requests) {
    *request.scores = Scores(request.classifier->output_count);
  }

  FeatureMap features = compute_features(filters, grid);
  for (int pass = 0; pass < passes; ++pass) {
    if (pass > 0 && shifted) features = compute_features(filters, shift_char_grid(pass, grid));
    if (pass > 0 && !shifted) rotate_feature_map(features);
    for (const Request& request : requests) {
      if (averaging.rotate_outputs && !shifted) {
        add_turned_directions(request, features, pass);
      } else {
        evaluate_network(*request.classifier, features, *request.scores);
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
      requests[count++] = {&classifier, &scores[slot]};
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
    const Request request{&registry[slot], &scores};
    answer(grid, registry[char_slot::kFeatures], averaging, {&request, 1});
  }
  return scores;
}

}  // namespace eqpx
