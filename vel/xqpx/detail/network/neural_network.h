// A small feed-forward network in 16-bit integers, loaded from a blob: the preprocessing network
// turns a 24 x 24 picture into 144 features, and the classifiers score those. Its arithmetic is
// the image engine's, bit for bit.
//
// Blob, little-endian: int32 weight count W, input length, six architecture fields, output count
// N, activation count M, output offset, label length L; L bytes of labels (zero-padded); int32
// layer count K; K records of ten int32; W int16 weights. The network trusts its blob and its
// inputs: the blobs of the library fit it.
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "engine/text/network/arithmetic/fixed_point.h"

namespace tavex::vel::xqpx::detail {

using int16 = int16_t;

struct Sigmoidal {
  // The logistic function from 8 fractional bits to 12, for sums from -4096 to 4095.
  static const eqpx::SigmoidTable& sigmoid12_lut;
};

class NeuralNetwork {
 public:
  virtual ~NeuralNetwork() = default;

  // Copies what it needs of the blob, which the caller keeps.
  virtual void initialize(unsigned char* blob, bool complex);
  // The N outputs, 0 to 4096, valid until the next call.
  const std::vector<int16>& classify(const std::vector<int16>& input);
  bool complex() const { return m_complex; }

  // Copies `count` elements of 1, 2 or 4 bytes and moves the cursor past them; copies nothing for
  // other sizes. Returns the bytes copied.
  static int read_nn_val(void* destination, int elementSize, int count, unsigned char** cursor);

  struct Header {
    int32_t weightCount, inputLength;
    int32_t architecture[6];  // stored, not used
    int32_t activationCount, outputOffset;
  };
  // As stored, with the segment length before the stride.
  struct Layer {
    int32_t inputOffset, inputCount, segmentCount, segmentLength, segmentStride;
    int32_t outputOffset, neuronCount, weightOffset, shiftAdjustment, biasExponent;
  };

  const std::vector<char>& labels() const { return m_labels; }
  const Header& header() const { return m_header; }
  const std::vector<Layer>& layers() const { return m_layers; }
  const std::vector<int16>& weights() const { return m_weights; }
  int outputCount() const { return static_cast<int>(m_labels.size()); }

 protected:
  std::vector<char> m_labels;
  Header m_header{};
  std::vector<Layer> m_layers;
  std::vector<int16> m_weights;
  bool m_complex = false;
  std::vector<int16> m_scratch;
  std::vector<int16> m_activations;
  std::vector<int16> m_output;
};

class NNPreprocessor : public NeuralNetwork {
 public:
  void initialize(unsigned char* blob, bool complex) override;
  // The 144 features of a one-channel 16-bit signed picture of at least 24 x 24 pixels: nine
  // groups of 16 filter responses, one per 12 x 12 patch, rows of patches outer.
  const std::vector<int16>& preprocess(const cv::Mat& picture);

 private:
  cv::Mat m_patch;
};

// The blobs of the library.
extern "C" {
extern const unsigned char preprocess_net[];
extern const unsigned char ocrb_mrz_net[];
extern const unsigned char ocrb_not_ocrb_net[];
extern const unsigned char chevron_not_chevron_net[];
extern const unsigned char latin_net[];
extern const unsigned char cyrillic_latin_net[];
extern const unsigned char greek_latin_net[];
extern const unsigned char arabic_latin_net[];
extern const unsigned char korean_latin_net[];
extern const unsigned char chinese_japanese_latin_net[];
}

}  // namespace tavex::vel::xqpx::detail

// One dense layer: for each neuron the 32-bit sum of inputs times its row of weights, shifted
// right by `shift` modulo 32, then looked up in `table` (0 below -4096, 4096 above 4095) or, with
// no table, cut to 16 bits.
extern "C" void tavex_vel_xqpx_detail_calculateNNLayer(const int16_t* input, unsigned inputCount,
                                                       int16_t* output, int neuronCount,
                                                       const int16_t* weights, unsigned shift,
                                                       const int16_t* table);
