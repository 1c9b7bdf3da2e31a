// The stored form of a network, which the trainer writes and the engine loads.
//
// Little-endian, without gaps: a BlobHeader; an int32 length and that many bytes of alphabet,
// padded with at least one NUL to a multiple of 4; an int32 count and that many LayerRecords; and
// `weight_count` int16 weights.
#pragma once

#include <cstdint>

namespace eqpx {

struct BlobHeader {
  int32_t weight_count = 0;
  int32_t input_count = 0;
  int32_t input_width = 0;
  int32_t input_depth = 0;
  int32_t input_height = 0;
  int32_t output_count = 0;
  int32_t output_count_copy = 0;
  int32_t reserved_a = 1;
  int32_t reserved_b = 1;
  int32_t node_count = 0;  // The inputs, then the outputs of every layer.
  int32_t first_output_node = 0;
};

// A layer reads `group_count` runs of `group_length` nodes and writes `out_count` nodes. Each of
// those has a row of weights: in a classifier the bias, then one per input; in the feature network
// no bias.
struct LayerRecord {
  int32_t in_start = 0;
  int32_t in_count = 0;
  int32_t group_count = 0;
  int32_t group_stride = 0;
  int32_t group_length = 0;
  int32_t out_start = 0;
  int32_t out_count = 0;
  int32_t weight_offset = 0;
  int32_t weight_shift = 0;  // Fractional bits of the weights.
  int32_t input_shift = 0;   // Fractional bits of the inputs.
};

inline constexpr int kFeatureFractionBits = 10;
inline constexpr int kActivationFractionBits = 12;
inline constexpr int kMaxLayerInputs = 80;
inline constexpr int kMaxNetworkNodes = 544;

}  // namespace eqpx
