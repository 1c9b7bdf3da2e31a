/*
 * Runs layered networks in 16-bit integers. initialize reads the blob in one forward pass, so the
 * order of its reads is the format. classify keeps the input and every layer's output in one
 * activation array, where later layers find their inputs by offset; preprocess instead slides one
 * filter layer over a picture. Both use the same layer routine and return a reference to the
 * member output, which the next call overwrites.
 */
#include "vel/xqpx/detail/network/neural_network.h"

#include <algorithm>
#include <cstring>

namespace tavex::vel::xqpx::detail {
namespace {

constexpr size_t kScratchLength = 1000;  // int16 values: the longest layer input with its bias
constexpr int kBiasExponentOfMaximum = 15;
constexpr int kActivationInputBits = eqpx::kSigmoidInputBits;
// Patches start at 0, 6 and 12 and overlap by half, so the picture must be at least 24 by 24.
constexpr int kPatchStep = 6;
constexpr int kPatchSide = 12;
constexpr int kPatchesPerSide = 3;
constexpr int kFilters = 16;
constexpr int kPreprocessShiftExtra = 2;

template <class Value>
Value readValue(unsigned char** cursor) {
  Value value{};
  NeuralNetwork::read_nn_val(&value, sizeof value, 1, cursor);
  return value;
}

}  // namespace

const eqpx::SigmoidTable& Sigmoidal::sigmoid12_lut = eqpx::kSigmoidTable;

int NeuralNetwork::read_nn_val(void* destination, int elementSize, int count,
                               unsigned char** cursor) {
  if (elementSize != 1 && elementSize != 2 && elementSize != 4) return 0;
  const int bytes = elementSize * count;
  // Copied bytewise because a value may lie unaligned, for instance after the labels; numbers are
  // taken in the machine's byte order.
  std::memcpy(destination, *cursor, bytes);
  *cursor += bytes;
  return bytes;
}

void NeuralNetwork::initialize(unsigned char* blob, bool complex) {
  unsigned char* cursor = blob;
  read_nn_val(&m_header.weightCount, 4, 1, &cursor);
  read_nn_val(&m_header.inputLength, 4, 1, &cursor);
  // Fields A to C, then the output count, then D to F.
  read_nn_val(&m_header.architecture[0], 4, 3, &cursor);
  const auto outputs = readValue<int32_t>(&cursor);
  read_nn_val(&m_header.architecture[3], 4, 3, &cursor);
  read_nn_val(&m_header.activationCount, 4, 1, &cursor);
  read_nn_val(&m_header.outputOffset, 4, 1, &cursor);
  const auto labelLength = readValue<int32_t>(&cursor);
  // One byte per output is kept, but the cursor moves by the stored length, which is what leads to
  // the layer count.
  m_labels.assign(cursor, cursor + outputs);
  cursor += labelLength;

  m_layers.resize(readValue<int32_t>(&cursor));
  for (Layer& layer : m_layers) {
    int32_t stored[10];
    read_nn_val(stored, 4, 10, &cursor);
    // The blob's fourth and fifth numbers go into Layer in swapped order.
    layer = {stored[0], stored[1], stored[2], stored[4], stored[3],
             stored[5], stored[6], stored[7], stored[8], stored[9]};
  }
  m_weights.resize(m_header.weightCount);
  read_nn_val(m_weights.data(), 2, m_header.weightCount, &cursor);
  m_complex = complex;
  m_scratch.assign(kScratchLength, 0);
  m_activations.assign(m_header.activationCount, 0);
  m_output.assign(outputs, 0);
}

const std::vector<int16>& NeuralNetwork::classify(const std::vector<int16>& input) {
  // The input takes the front of the activation array and must not be longer than it.
  std::copy(input.begin(), input.end(), m_activations.begin());
  for (const Layer& layer : m_layers) {
    // The first scratch value is the bias input, so each neuron's first weight is its bias weight.
    // Exponent 12 gives 4096; 1 << 15 would be 32768, one more than int16 holds, hence the
    // maximum.
    m_scratch[0] = static_cast<int16>(
        layer.biasExponent >= kBiasExponentOfMaximum ? INT16_MAX : 1 << layer.biasExponent);
    for (int s = 0; s < layer.segmentCount; ++s) {
      // Packs spaced segments together: with length 3, stride 10 and offset 0, segment 1 goes from
      // activations 10 to 12 into scratch 4 to 6.
      std::copy_n(&m_activations[layer.inputOffset + s * layer.segmentStride], layer.segmentLength,
                  &m_scratch[1 + s * layer.segmentLength]);
    }
    tavex_vel_xqpx_detail_calculateNNLayer(
        m_scratch.data(), layer.inputCount + 1, &m_activations[layer.outputOffset],
        layer.neuronCount, &m_weights[layer.weightOffset],
        layer.biasExponent + layer.shiftAdjustment - kActivationInputBits,
        Sigmoidal::sigmoid12_lut.data());
  }
  std::copy_n(&m_activations[m_header.outputOffset], m_output.size(), m_output.begin());
  return m_output;
}

void NNPreprocessor::initialize(unsigned char* blob, bool complex) {
  NeuralNetwork::initialize(blob, complex);
  // Replaces the size set by the base: 3 * 3 patches of 16 filters make 144 values.
  m_output.assign(kPatchesPerSide * kPatchesPerSide * kFilters, 0);
}

const std::vector<int16>& NNPreprocessor::preprocess(const cv::Mat& picture) {
  const Layer& filters = m_layers.front();
  const unsigned shift = filters.shiftAdjustment + filters.biasExponent + kPreprocessShiftExtra;
  if (m_patch.empty()) m_patch.create(kPatchSide, kPatchSide, CV_16SC1);
  for (int row = 0; row < kPatchesPerSide; ++row) {
    for (int column = 0; column < kPatchesPerSide; ++column) {
      // The copy puts the 144 values in one continuous run, which a view into a wider picture is
      // not. It takes the picture's type, so the picture must be CV_16SC1 to be read as int16.
      picture(cv::Rect(column * kPatchStep, row * kPatchStep, kPatchSide, kPatchSide))
          .copyTo(m_patch);
      // No bias is added here, and the null table leaves raw sums. Row 1, column 2 writes from
      // index 16 * (3 + 2) = 80.
      tavex_vel_xqpx_detail_calculateNNLayer(m_patch.ptr<int16>(), kPatchSide * kPatchSide,
                                             &m_output[kFilters * (kPatchesPerSide * row + column)],
                                             kFilters, m_weights.data(), shift, nullptr);
    }
  }
  return m_output;
}

}  // namespace tavex::vel::xqpx::detail

extern "C" void tavex_vel_xqpx_detail_calculateNNLayer(const int16_t* input, unsigned inputCount,
                                                       int16_t* output, int neuronCount,
                                                       const int16_t* weights, unsigned shift,
                                                       const int16_t* table) {
  const int count = static_cast<int>(inputCount);
  // The weights are stored neuron by neuron, count to each.
  for (int neuron = 0; neuron < neuronCount; ++neuron, weights += count) {
    const int32_t sum = eqpx::shifted(eqpx::wrapping_dot(input, weights, count), shift);
    if (table == nullptr) {
      output[neuron] = static_cast<int16_t>(sum);
    } else {
      // The clamp keeps the index inside the table: a sum of -kSigmoidReach or less reads entry 0,
      // and a sum of 0 reads entry kSigmoidReach.
      output[neuron] = table[std::clamp(sum, -eqpx::kSigmoidReach, eqpx::kSigmoidReach - 1) +
                             eqpx::kSigmoidReach];
    }
  }
}
