/*
 * Loads networks from stored blobs and runs them in integer arithmetic. Loading checks every size
 * and offset against the fixed work arrays, because the evaluation functions index without checks.
 * A grid goes through compute_features, patch by patch, and the resulting features become the
 * first nodes of evaluate_network, where each layer reads earlier nodes and writes its own. Both
 * take their multiplication routines from one table per processor path, and both paths share the
 * same templated loop.
 */
#include "engine/text/network/char_network.h"

#include "engine/text/network/arithmetic/fixed_point.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define EQPX_WIDE_NETWORKS 1
#endif

namespace eqpx {
namespace {

static_assert(std::endian::native == std::endian::little, "Blobs are read as they lie in memory.");

// Sixteen 16-bit weights fill one 256-bit vector, so a padded row leaves no remainder to multiply
// singly.
constexpr int kRowAlignment = 16;  // Weights.
constexpr int kOne = 1 << kActivationFractionBits;
// Activations are copied straight from the logistic table, so both must use the same scale.
static_assert(kOne == kSigmoidOne);

constexpr int round_up(int value, int step) { return (value + step - 1) / step * step; }

// Reads a blob front to back. A read that does not fit fails without consuming bytes of that item;
// the caller must then give up, since later fields have no known position.
class BlobReader {
 public:
  explicit BlobReader(std::span<const uint8_t> bytes) : rest_(bytes) {}

  template <class Record>
  bool read(Record& record) {
    return copy_to(&record, sizeof record);
  }

  template <class Container>
  bool read(Container& items, int32_t count) {
    constexpr size_t kItemSize = sizeof(typename Container::value_type);
    // Dividing the bytes left, instead of multiplying the count, cannot overflow: 11 bytes left
    // allow at most 5 int16 items. The check comes before resize, so a huge count in a damaged
    // blob allocates nothing.
    if (count <= 0 || static_cast<size_t>(count) > rest_.size() / kItemSize) return false;
    items.resize(count);
    return copy_to(items.data(), count * kItemSize);
  }

  template <class Container>
  bool read_counted(Container& items) {
    int32_t count = 0;
    return read(count) && read(items, count);
  }

 private:
  bool copy_to(void* destination, size_t size) {
    if (size > rest_.size()) return false;
    std::memcpy(destination, rest_.data(), size);
    rest_ = rest_.subspan(size);
    return true;
  }

  std::span<const uint8_t> rest_;
};

constexpr bool within(int value, int least, int most) { return least <= value && value <= most; }

// These bounds keep the features, the nodes and the outputs within the fixed arrays of
// evaluate_network.
bool fits_work_arrays(const BlobHeader& header) {
  return header.input_count == kFeatureCount && within(header.node_count, 1, kMaxNetworkNodes) &&
         within(header.output_count, 1, kMaxNetworkOutputs) &&
         within(header.first_output_node, 0, header.node_count - header.output_count);
}

// Checks that a layer reads and writes inside the nodes and that its weights lie inside the blob.
// A classifier row holds one weight more than its inputs, the bias, which is why has_bias is added
// as 0 or 1. The least weight shift of 8 keeps the later shift down to the table's input format
// from going negative.
bool fits_network(const LayerRecord& layer, const BlobHeader& header, bool has_bias) {
  const int nodes = header.node_count;
  // Limiting each value to the node count first keeps the products and sums below within an int.
  for (int value : {layer.in_start, layer.group_count, layer.group_stride, layer.group_length,
                    layer.out_start, layer.out_count}) {
    if (!within(value, 0, nodes)) return false;
  }
  const bool shape_known = has_bias
                               ? within(layer.in_count, 1, kMaxLayerInputs)
                               : layer.in_count == kPatchCells && layer.out_count == kFilterCount;
  return shape_known && layer.in_count == layer.group_count * layer.group_length &&
         layer.in_start + (layer.group_count - 1) * layer.group_stride + layer.group_length <=
             nodes &&
         layer.out_start + layer.out_count <= nodes && layer.out_count <= kMaxNetworkOutputs &&
         within(layer.weight_offset, 0,
                header.weight_count - layer.out_count * (layer.in_count + has_bias)) &&
         within(layer.weight_shift, kSigmoidInputBits, 15) &&
         within(layer.input_shift, 0, has_bias ? 15 : 0);
}

// Splits each stored row into bias and weights and pads it to a multiple of 16: 33 inputs get a
// row of 48. What lies past in_count must stay zero, since the multiplication runs over the whole
// padded row.
NetworkLayer unpack_layer(const LayerRecord& record, const int16_t* stored, bool has_bias) {
  NetworkLayer layer{record, round_up(record.in_count, kRowAlignment)};
  const int rows = record.out_count;
  layer.weights.resize(static_cast<size_t>(rows) * layer.row_length);
  layer.biases.resize(rows);
  // The bias weighs a constant input of one, in the inputs' format, so that it adds directly to
  // the products. At a shift of 15 one would be 32768, which 16 bits cannot hold, so it is capped
  // at 32767.
  const int bias_input = std::min<int>(1 << record.input_shift, INT16_MAX);
  for (int row = 0; row < record.out_count; ++row) {
    if (has_bias) layer.biases[row] = *stored++ * bias_input;
    std::copy_n(stored, record.in_count, &layer.weights[row * layer.row_length]);
    stored += record.in_count;
  }
  return layer;
}

// The weighted sums of a layer, with the row length known. Rows go in blocks that share each
// vector of inputs, the rest one by one; sums that wrap do not depend on their order.
template <int kRowLength>
[[gnu::always_inline]] inline void multiply_rows(const NetworkLayer& layer, const int16_t* inputs,
                                                 int32_t* sums) {
  constexpr int kBlock = 4;
  const int16_t* weights = layer.weights.data();
  const int32_t* biases = layer.biases.data();
  const int rows = count_of(layer.biases);
  int row = 0;
  // Ten rows make two blocks of four, and the loop below takes rows 8 and 9.
  for (; row + kBlock <= rows; row += kBlock, weights += kBlock * kRowLength) {
    std::array<uint32_t, kBlock> block;
    for (int j = 0; j < kBlock; ++j) block[j] = static_cast<uint32_t>(biases[row + j]);
#pragma GCC unroll 1
    for (int k = 0; k < kRowLength; ++k) {
      const int32_t input = inputs[k];
      for (int j = 0; j < kBlock; ++j) {
        // A product of two 16-bit values fits in 32 bits, but their sum may not. It is kept
        // unsigned because signed overflow is undefined.
        block[j] += static_cast<uint32_t>(input * weights[j * kRowLength + k]);
      }
    }
    for (int j = 0; j < kBlock; ++j) sums[row + j] = static_cast<int32_t>(block[j]);
  }
  for (; row < rows; ++row, weights += kRowLength) {
    sums[row] = wrapping_dot(inputs, weights, kRowLength, biases[row]);
  }
}

using MultiplyRows = void (*)(const NetworkLayer&, const int16_t*, int32_t*);

// One path's multiplications: the filters' rows, then a classifier's by padded row length.
struct Multipliers {
  MultiplyRows patch;
  std::array<MultiplyRows, kMaxLayerInputs / kRowAlignment> by_length;
};
// The tables below list one routine for each padded length, 16 to 80; a larger input limit needs
// more entries in both.
static_assert(kMaxLayerInputs == 5 * kRowAlignment);

template <int kRowLength>
void multiply_portably(const NetworkLayer& layer, const int16_t* inputs, int32_t* sums) {
  multiply_rows<kRowLength>(layer, inputs, sums);
}

constexpr Multipliers kPortable = {
    multiply_portably<kPatchCells>,
    {multiply_portably<16>, multiply_portably<32>, multiply_portably<48>, multiply_portably<64>,
     multiply_portably<kMaxLayerInputs>}};

#if defined(EQPX_WIDE_NETWORKS)
// The shared loop is forced inline here so that it is compiled with AVX2 enabled. These functions
// may run only after the processor check in multipliers().
template <int kRowLength>
__attribute__((target("avx2"))) void multiply_widely(const NetworkLayer& layer,
                                                     const int16_t* inputs, int32_t* sums) {
  multiply_rows<kRowLength>(layer, inputs, sums);
}

constexpr Multipliers kWide = {multiply_widely<kPatchCells>,
                               {multiply_widely<16>, multiply_widely<32>, multiply_widely<48>,
                                multiply_widely<64>, multiply_widely<kMaxLayerInputs>}};
#endif

// Checks the processor again even when the caller names the wide path, as AVX2 instructions would
// stop the program on a processor without them.
const Multipliers& multipliers(NetworkPath path) {
#if defined(EQPX_WIDE_NETWORKS)
  if (path == NetworkPath::kWide && fastest_network_path() == NetworkPath::kWide) return kWide;
#else
  (void)path;
#endif
  return kPortable;
}

}  // namespace

NetworkPath fastest_network_path() {
#if defined(EQPX_WIDE_NETWORKS)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) return NetworkPath::kWide;
#endif
  return NetworkPath::kPortable;
}

// Builds everything in a local network and moves it out at the very end, so a failure at any step
// leaves the caller's network untouched.
Status load_char_network(std::span<const uint8_t> blob, bool enabled, char_network_type& network) {
  BlobReader reader(blob);
  char_network_type loaded;
  Vector<LayerRecord> records;
  Vector<int16_t> weights;
  // Naming BlobHeader makes the read cover just the header part of the network; deducing the type
  // would copy bytes over its string and vector. The reads follow the blob's order, and the
  // weights need the count from the header.
  if (!reader.read<BlobHeader>(loaded) || !reader.read_counted(loaded.alphabet) ||
      !reader.read_counted(records) || !reader.read(weights, loaded.weight_count) ||
      !fits_work_arrays(loaded)) {
    return return_error(Status::kReadingNetwork);
  }
  // Cuts the NUL padding: 10 labels are stored in 12 bytes. If nothing is left, the blob is taken
  // as the feature network, whose rows have no bias.
  loaded.alphabet.resize(std::strlen(loaded.alphabet.c_str()));
  const bool is_classifier = !loaded.alphabet.empty();
  if (is_classifier && count_of(loaded.alphabet) != loaded.output_count) {
    return return_error(Status::kReadingNetwork);
  }
  loaded.layers.reserve(records.size());
  for (const LayerRecord& record : records) {
    // Must come before the weight pointer is formed from the record's offset.
    if (!fits_network(record, loaded, is_classifier)) return return_error(Status::kReadingNetwork);
    loaded.layers.push_back(
        unpack_layer(record, weights.data() + record.weight_offset, is_classifier));
  }
  loaded.enabled = enabled;
  network = std::move(loaded);
  return Status::kOk;
}

// Needs a loaded feature network, and uses its first layer alone. The same 16 filters are applied
// to each of the nine patches.
FeatureMap compute_features(const char_network_type& filters, const CharGrid& grid,
                            NetworkPath path) {
  const NetworkLayer& layer = filters.layers.front();
  // The weights' fractional bits go, and two more, a division by four: with a weight shift of 10,
  // a sum of 40960 becomes 40960 >> 12 = 10.
  const int shift = layer.weight_shift + layer.input_shift + 2;
  const MultiplyRows multiply = multipliers(path).patch;
  FeatureMap features;
  for (int position = 0; position < kPatchCount; ++position) {
    std::array<int32_t, kFilterCount> sums;
    // The patch is a temporary that lives until the call returns, so its pointer must not be kept.
    multiply(layer, cut_patch(grid, position).data(), sums.data());
    for (int f = 0; f < kFilterCount; ++f) {
      features[position * kFilterCount + f] = static_cast<int16_t>(shifted(sums[f], shift));
    }
  }
  return features;
}

// Runs the layers in stored order over one shared node array, so a layer has to come after those
// whose outputs it reads. `scores` needs room for output_count values.
void evaluate_network(const char_network_type& classifier, const FeatureMap& features,
                      std::span<double> scores, NetworkPath path) {
  const Multipliers& multiply = multipliers(path);
  std::array<int16_t, kMaxNetworkNodes> nodes{};
  std::array<int16_t, kMaxLayerInputs> inputs{};
  std::array<int32_t, kMaxNetworkOutputs> sums;
  std::copy(features.begin(), features.end(), nodes.begin());
  for (const NetworkLayer& layer : classifier.layers) {
    // One run of nodes is read where it lies: what a padded row reads past it meets zero weights.
    const int16_t* layer_inputs = &nodes[layer.in_start];
    // Scattered runs are packed together: 3 groups of 4 with stride 16 from node 0 take nodes 0-3,
    // 16-19 and 32-35. A single run is copied too when its padded row would pass the array's end,
    // as 16 from node 530 would.
    if (layer.group_count != 1 || layer.in_start + layer.row_length > kMaxNetworkNodes) {
      for (int group = 0; group < layer.group_count; ++group) {
        std::copy_n(&nodes[layer.in_start + group * layer.group_stride], layer.group_length,
                    &inputs[group * layer.group_length]);
      }
      layer_inputs = inputs.data();
    }
    // A padded length of 48 selects entry 2.
    multiply.by_length[layer.row_length / kRowAlignment - 1](layer, layer_inputs, sums.data());
    // The places in the logistic table over whole vectors first, then the table itself.
    const int shift = layer.weight_shift + layer.input_shift - kSigmoidInputBits;
    const int outputs = layer.out_count;
    // The sums have the fractional bits of weights and inputs together. With 12 and 12, a shift of
    // 16 leaves the 8 that the table expects. The array is reused for the table places.
    for (int j = 0; j < outputs; ++j) sums[j] = sigmoid_place(shifted(sums[j], shift));
    int16_t* const out = &nodes[layer.out_start];
    for (int j = 0; j < outputs; ++j) out[j] = kSigmoidTable[sums[j]];
  }
  for (int k = 0; k < classifier.output_count; ++k) {
    // Adds instead of assigning, so several runs can gather in one array; the caller clears it
    // beforehand. A node of 2048 adds 0.5.
    scores[k] += nodes[classifier.first_output_node + k] * (1.0 / kOne);
  }
}

}  // namespace eqpx
