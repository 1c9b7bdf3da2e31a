/*
 * Checks the integer character networks, from the logistic table and one layer's sums up to parsed
 * blobs and whole glyphs. Values are fixed point, with 4096 standing for one. A NeuralNetwork is
 * filled by initialize from a blob and then classifies a feature vector; NNPreprocessor makes
 * those features from a 24 x 24 picture, so it runs first. The last test runs the engine's own
 * networks beside them and demands equal numbers at both stages.
 */
#include "vel/xqpx/detail/network/neural_network.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include <opencv2/imgproc.hpp>

#include "engine/text/network/built_in_blobs.h"
#include "engine/text/network/char_network.h"
#include "tests/support/text_renderer.h"

namespace tavex::vel::xqpx::detail {
namespace {

TEST(NeuralNetwork, LooksUpTheLogistic) {
  const auto& table = Sigmoidal::sigmoid12_lut;
  // A sum s is looked up at s + 4096, so index 4096 is a sum of 0 and gives one half, 2048.
  ASSERT_EQ(table.size(), 8192u);
  const std::pair<int, int16_t> entries[] = {
      {0, 0}, {4096, 2048}, {8191, 4096}, {3000, 56}, {5000, 3980}};
  for (const auto& [index, value] : entries) EXPECT_EQ(table[index], value) << index;
}

TEST(NeuralNetwork, ComputesOneLayerInIntegers) {
  const int16_t input[2] = {1000, 3};
  // The sums are -5000 and 5000. Both fall outside the table's -4096 to 4095 and are held to its
  // ends, hence 0 and 4096.
  const int16_t weights[4] = {-5, 0, 5, 0};  // two neurons
  int16_t output[2];
  tavex_vel_xqpx_detail_calculateNNLayer(input, 2, output, 2, weights, 0,
                                         Sigmoidal::sigmoid12_lut.data());
  EXPECT_EQ(output[0], 0);
  EXPECT_EQ(output[1], 4096);
  // Shifted by 33 is shifted by 1; without a table the sum is cut to 16 bits.
  const int16_t big[2] = {30000, 30000};
  const int16_t ones[2] = {1, 1};
  tavex_vel_xqpx_detail_calculateNNLayer(big, 2, output, 1, ones, 33, nullptr);
  EXPECT_EQ(output[0], static_cast<int16_t>(60000 >> 1));
  tavex_vel_xqpx_detail_calculateNNLayer(big, 2, output, 1, ones, 0, nullptr);
  // 60000 does not fit and wraps to -5536.
  EXPECT_EQ(output[0], static_cast<int16_t>(60000));
}

TEST(NeuralNetwork, ReadsOnlyWholeElements) {
  unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  unsigned char* cursor = bytes;
  int32_t value = 0;
  EXPECT_EQ(NeuralNetwork::read_nn_val(&value, 3, 1, &cursor), 0);
  EXPECT_EQ(cursor, bytes);
  EXPECT_EQ(NeuralNetwork::read_nn_val(&value, 4, 1, &cursor), 4);
  EXPECT_EQ(value, 0x04030201);
  EXPECT_EQ(cursor, bytes + 4);
}

TEST(NeuralNetwork, ParsesTheMrzNetwork) {
  NeuralNetwork network;
  network.initialize(const_cast<unsigned char*>(ocrb_mrz_net), true);
  EXPECT_TRUE(network.complex());
  EXPECT_EQ(std::string(network.labels().begin(), network.labels().end()),
            "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<");
  EXPECT_EQ(network.layers().size(), 15u);
  EXPECT_EQ(network.header().weightCount, 16657);
  EXPECT_EQ(network.header().activationCount, 501);
  // The last weight ends where the blob does.
  int32_t labelLength = 0;
  std::memcpy(&labelLength, ocrb_mrz_net + 44, 4);
  // The blob has 48 bytes of header, ending in the label length, then the labels, 4 bytes of layer
  // count, 40 for each layer and 2 for each weight. The 37 labels take 40 bytes, so the sum is 52
  // + 40 + 600 + 33314.
  EXPECT_EQ(52 + labelLength + 40 * 15 + 2 * 16657, 34006);
  EXPECT_EQ(network.layers()[9].segmentLength, 40);
  EXPECT_EQ(network.layers()[9].segmentStride, 60);
}

// A blob of one neuron with a bias weight of 1 over a single input, and this bias exponent.
std::vector<unsigned char> oneNeuron(int32_t biasExponent, int32_t shiftAdjustment) {
  const int32_t header[] = {2, 1, 0, 0, 0, 1, 1, 1, 1, 2, 1, 4};
  const int32_t layer[] = {0, 1, 1, 1, 1, 1, 1, 0, shiftAdjustment, biasExponent};
  // The bias has weight 1 and the input weight 0, so the sum is the bias input alone.
  const int16_t weights[] = {1, 0};
  std::vector<unsigned char> blob(sizeof header + 4 + 4 + sizeof layer + sizeof weights);
  unsigned char* at = blob.data();
  // Appends raw bytes and moves on; the calls below have to follow the blob's order and add up to
  // the size reserved above.
  const auto put = [&](const void* bytes, size_t count) {
    std::memcpy(at, bytes, count);
    at += count;
  };
  put(header, sizeof header);
  put("Y\0\0\0", 4);
  const int32_t layers = 1;
  put(&layers, 4);
  put(layer, sizeof layer);
  put(weights, sizeof weights);
  return blob;
}

TEST(NeuralNetwork, FeedsTheBiasAsAPowerOfTwo) {
  const auto expected = [](int sum) { return Sigmoidal::sigmoid12_lut[sum + 4096]; };
  NeuralNetwork network;
  std::vector<unsigned char> blob = oneNeuron(10, -2);  // shift 0: the sum is the bias input
  network.initialize(blob.data(), false);
  EXPECT_EQ(network.classify({0})[0], expected(1024));
  // 2^15 does not fit in 16 signed bits, so the bias input is held to 32767.
  blob = oneNeuron(15, -1);  // shift 6: 32767 >> 6 is 511
  network.initialize(blob.data(), false);
  EXPECT_EQ(network.classify({0})[0], expected(511));
}

// An OCR-B character in the 24 x 24 grid that the networks see, ink high.
eqpx::CharGrid renderedGlyph(char character) {
  cv::Mat ink(60, 60, CV_8UC1, cv::Scalar(0));
  test_support::TextStyle style;
  style.face = test_support::Face::kOcrB;
  style.size = 40;
  style.ink = cv::Scalar(255);
  test_support::draw_text(ink, std::string(1, character), {15, 45}, style);
  cv::Mat cells;
  // The ink's box is stretched to 20 x 20 whatever its proportions, which leaves a margin of 2
  // cells on each side of the 24 x 24 grid.
  cv::resize(ink(cv::boundingRect(ink)), cells, {20, 20}, 0, 0, cv::INTER_AREA);
  // The networks see characters turned a quarter turn clockwise.
  cv::rotate(cells, cells, cv::ROTATE_90_CLOCKWISE);
  eqpx::CharGrid grid{};
  for (int y = 0; y < 20; ++y) {
    // The first cell lands at index 2 * 24 + 2 = 50; the margin keeps the zeros from the
    // initialisation.
    for (int x = 0; x < 20; ++x) grid[(y + 2) * 24 + x + 2] = cells.at<uint8_t>(y, x);
  }
  return grid;
}

TEST(NeuralNetwork, ScoresAsTheEngineDoesBitForBit) {
  NNPreprocessor preprocessor;
  preprocessor.initialize(const_cast<unsigned char*>(preprocess_net), false);
  NeuralNetwork classifier;
  classifier.initialize(const_cast<unsigned char*>(ocrb_mrz_net), false);
  eqpx::char_network_type engineFilters, engineClassifier;
  ASSERT_EQ(eqpx::load_char_network(eqpx::built_in_blob("features"), true, engineFilters),
            eqpx::Status::kOk);
  ASSERT_EQ(eqpx::load_char_network(eqpx::built_in_blob("mrz"), true, engineClassifier),
            eqpx::Status::kOk);

  for (const char character : {'A', '7', '<', 'M'}) {
    const eqpx::CharGrid grid = renderedGlyph(character);
    cv::Mat picture(24, 24, CV_16SC1);
    for (int i = 0; i < 24 * 24; ++i) picture.at<int16_t>(i / 24, i % 24) = grid[i];
    const std::vector<int16_t> features = preprocessor.preprocess(picture);
    const eqpx::FeatureMap engineFeatures = eqpx::compute_features(engineFilters, grid);
    // Compares as many values as the preprocessor returned, so the engine's map has to be at least
    // as long.
    ASSERT_TRUE(std::equal(features.begin(), features.end(), engineFeatures.begin()));

    const std::vector<int16_t>& outputs = classifier.classify(features);
    std::vector<double> scores(outputs.size(), 0);
    eqpx::evaluate_network(engineClassifier, engineFeatures, scores);
    // The engine's scores are fractions of one; multiplied by 4096 they have to equal the integer
    // outputs exactly, without tolerance.
    for (size_t k = 0; k < outputs.size(); ++k) EXPECT_EQ(outputs[k], scores[k] * 4096) << k;
    // The character itself scores best.
    const auto best = std::max_element(outputs.begin(), outputs.end()) - outputs.begin();
    EXPECT_EQ(classifier.labels()[best], character);
  }
}

}  // namespace
}  // namespace tavex::vel::xqpx::detail
