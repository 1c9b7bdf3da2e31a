/*
 * Turns layers of float weights into one byte blob. Both public writers settle each layer's weight
 * shift and describe the input's shape, then hand over to write_blob, which numbers the weights,
 * derives the rest of the header and appends header, alphabet, layer records and weights in that
 * order. The stored shift is what the rounding in quantise later uses, so it must be set before
 * write_blob runs.
 */
#include "tools/train/learn/blob_writer.h"

#include <bit>
#include <stdexcept>

#include "engine/text/network/char_grid.h"

namespace train {
namespace {

constexpr int kMostWeightBits = 15;
constexpr int kFewestWeightBits = 8;

// A white patch under a filter that is all ones.
constexpr int kLargestFeature = eqpx::kPatchCells * 255 / 4;

Matrix quantise(const Matrix& weights, int bits) { return (weights * (1 << bits)).array().round(); }

// Tries the finest scale first and stops at the first that fits. A largest weight of 1.5 becomes
// 49152 at 15 bits, too big for int16, but 24576 at 14. The second test bounds a whole row's sum
// when every input is at its largest.
int choose_weight_shift(const Layer& layer) {
  const double largest_input = layer.shape.input_shift == eqpx::kFeatureFractionBits
                                   ? kLargestFeature
                                   : 1 << eqpx::kActivationFractionBits;
  for (int bits = kMostWeightBits; bits >= kFewestWeightBits; --bits) {
    const Eigen::MatrixXd sizes = quantise(layer.weights, bits).cwiseAbs().cast<double>();
    if (sizes.maxCoeff() <= INT16_MAX &&
        sizes.rowwise().sum().maxCoeff() * largest_input < INT32_MAX) {
      return bits;
    }
  }
  throw std::runtime_error("the weights have grown too large to store");
}

template <class Record>
void append(Blob& blob, const Record& record) {
  for (uint8_t byte : std::bit_cast<std::array<uint8_t, sizeof record>>(record))
    blob.push_back(byte);
}

// `header` comes with the input's geometry; the rest follows from the layers.
Blob write_blob(eqpx::BlobHeader header, std::string_view alphabet, std::vector<Layer> layers) {
  for (Layer& layer : layers) {
    // Offsets count weights, not bytes, and run on from one layer to the next.
    layer.shape.weight_offset = header.weight_count;
    header.weight_count += layer.weights.size();
  }
  const eqpx::LayerRecord& last = layers.back().shape;
  header.input_count = header.input_width * header.input_depth * header.input_height;
  header.output_count = header.output_count_copy = last.out_count;
  header.first_output_node = last.out_start;
  header.node_count = last.out_start + last.out_count;

  Blob blob;
  append(blob, header);
  // Rounds up to a multiple of four with at least one zero byte after the text: 8 and 10 bytes
  // both take 12, and an empty alphabet takes 4.
  const int32_t alphabet_length = alphabet.size() / 4 * 4 + 4;
  append(blob, alphabet_length);
  blob.insert(blob.end(), alphabet.begin(), alphabet.end());
  blob.resize(blob.size() + alphabet_length - alphabet.size());
  append(blob, static_cast<int32_t>(layers.size()));
  for (const Layer& layer : layers) append(blob, layer.shape);
  for (const Layer& layer : layers) {
    // Eigen walks a matrix column by column, so the transpose puts out each output's weights
    // together.
    const Matrix by_rows = quantise(layer.weights, layer.shape.weight_shift).transpose();
    for (float weight : by_rows.reshaped()) append(blob, static_cast<int16_t>(weight));
  }
  return blob;
}

}  // namespace

Blob write_classifier_blob(std::vector<Layer> layers, std::string_view alphabet) {
  for (Layer& layer : layers) layer.shape.weight_shift = choose_weight_shift(layer);
  return write_blob({.input_width = eqpx::kFilterCount,
                     .input_depth = eqpx::kLatticeSide,
                     .input_height = eqpx::kLatticeSide},
                    alphabet, std::move(layers));
}

// The filters have no bias column. At 15 bits a tap of 0.999 is stored as 32735, but a tap of
// exactly 1 would be 32768, one more than int16 holds.
Blob write_feature_blob(const Matrix& filters) {
  const eqpx::LayerRecord shape{.in_count = eqpx::kPatchCells,
                                .group_count = 1,
                                .group_stride = eqpx::kPatchCells,
                                .group_length = eqpx::kPatchCells,
                                .out_start = eqpx::kPatchCells,
                                .out_count = eqpx::kFilterCount,
                                .weight_shift = kMostWeightBits};
  return write_blob(
      {.input_width = eqpx::kPatchSide, .input_depth = 1, .input_height = eqpx::kPatchSide}, "",
      {{shape, filters}});
}

}  // namespace train
