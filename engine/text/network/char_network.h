// Small feed-forward networks in integer arithmetic: one that filters a grid into features, and
// classifiers that score those features.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/memory.h"
#include "engine/core/status.h"
#include "engine/text/network/arithmetic/network_blob.h"
#include "engine/text/network/char_grid.h"
#include "engine/text/network/scores.h"

namespace eqpx {

// A layer as loaded. Its rows are padded with zeros so that they multiply in whole vectors.
struct NetworkLayer : LayerRecord {
  int row_length = 0;
  Vector<int16_t> weights;
  Vector<int32_t> biases;  // In the accumulator's format.
};

struct char_network_type : BlobHeader {
  String alphabet;  // Output k means alphabet[k]. Empty in the feature network.
  Vector<NetworkLayer> layers;
  bool enabled = false;  // Takes part when a query asks for `enabled_only`.

  bool loaded() const { return !layers.empty(); }

  // The first output with that label, or -1.
  int output_of(char label) const { return static_cast<int>(alphabet.find(label)); }
};

// kReadingNetwork, with `network` left as it was, unless the blob is whole and consistent.
Status load_char_network(std::span<const uint8_t> blob, bool enabled, char_network_type& network);

// The weighted sums are made portably or, on processors that have it, in wider vectors. Sums that
// wrap do not depend on their order, so both give the same results.
enum class NetworkPath {
  kPortable,
  kWide,  // Needs AVX2; asked for on a processor without it, the portable path is taken.
};

// The fastest path that this processor runs.
NetworkPath fastest_network_path();

FeatureMap compute_features(const char_network_type& filters, const CharGrid& grid,
                            NetworkPath path = fastest_network_path());

// Adds the classifier's outputs, each in 0..1, to `scores`.
void evaluate_network(const char_network_type& classifier, const FeatureMap& features,
                      std::span<double> scores, NetworkPath path = fastest_network_path());

}  // namespace eqpx
