/*
 * Checks the character networks mostly on seeded random grids, so a failure can be repeated from
 * its seed or slot number. Network 0 turns a grid into a feature map, and the classifiers in the
 * other slots score that map. evaluate_plainly and stored_layers read the same blobs on their own
 * and give the yardstick for scores and integer ranges. The networks sit in a registry shared by
 * the tests; one test empties it and must fill it again for the others.
 */
#include "engine/text/network/char_network.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>

#include "engine/text/network/built_in_blobs.h"
#include "engine/text/network/network_registry.h"
#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

using testing::DoubleNear;
using testing::Each;
using testing::ElementsAreArray;

CharGrid random_grid(unsigned seed) {
  std::mt19937 random(seed);
  CharGrid grid;
  for (uint8_t& cell : grid) cell = random() % 3 == 0 ? random() : 0;
  return grid;
}

CharGrid turn_clockwise(const CharGrid& grid) {
  CharGrid turned;
  for (int i = 0; i < count_of(grid); ++i) {
    // For a side of 24, row r and column c take their value from row 23 - c and column r, so the
    // top left corner lands at the top right.
    turned[i] = grid[(kGridSide - 1 - i % kGridSide) * kGridSide + i / kGridSide];
  }
  return turned;
}

template <class T>
T read_at(std::span<const uint8_t> blob, size_t offset) {
  T value;
  // Copying the bytes avoids a misaligned read, since records follow a part of variable length.
  // All sizeof(T) bytes must lie inside the blob.
  std::memcpy(&value, &blob[offset], sizeof value);
  return value;
}

// Evaluates a classifier straight from its bytes, by the definition of the format.
std::vector<double> evaluate_plainly(std::span<const uint8_t> blob, const FeatureMap& features) {
  const auto header = read_at<BlobHeader>(blob, 0);
  // The size stored at byte 44 decides where the layer table begins. The weights are the last
  // weight_count 16-bit values, so the end of the table is found by counting back from the end of
  // the blob.
  const size_t layers_at = 52 + read_at<int32_t>(blob, 44);
  const size_t weights_at = blob.size() - 2 * header.weight_count;
  std::vector<int64_t> nodes(features.begin(), features.end());
  // Features fill the first nodes and layers write into the same array, so a layer can read
  // earlier results and stored order matters.
  nodes.resize(header.node_count);
  for (size_t at = layers_at; at < weights_at; at += 40) {
    const auto layer = read_at<LayerRecord>(blob, at);
    for (int j = 0; j < layer.out_count; ++j) {
      // Each output owns a row of in_count + 1 weights, bias first. Offsets count weights and are
      // doubled to get bytes: with 60 inputs, output 2 starts 122 weights, or 244 bytes, into the
      // layer.
      const size_t row = weights_at + 2 * (layer.weight_offset + j * (layer.in_count + 1));
      int64_t sum = read_at<int16_t>(blob, row) * (1 << layer.input_shift);
      for (int k = 0; k < layer.in_count; ++k) {
        // Inputs come in runs: with group_length 5 and group_stride 24, input 7 is the third node
        // of the second run, at in_start + 24 + 2.
        sum += read_at<int16_t>(blob, row + 2 + 2 * k) *
               nodes[layer.in_start + k / layer.group_length * layer.group_stride +
                     k % layer.group_length];
      }
      // After the shift 256 stands for 1.0, and the logistic result is kept in 4096ths: a sum of 0
      // gives 2048, a score of 0.5. The shift rounds negative sums down, not towards zero.
      sum >>= layer.weight_shift + layer.input_shift - 8;
      nodes[layer.out_start + j] = std::lround(4096 / (1 + std::exp(-sum / 256.0)));
    }
  }
  std::vector<double> scores;
  for (int k = 0; k < header.output_count; ++k) {
    scores.push_back(nodes[header.first_output_node + k] / 4096.0);
  }
  return scores;
}

TEST(CharNetwork, EveryClassifierComputesWhatItsBlobSays) {
  const CharGrid grid = random_grid(1);
  const FeatureMap features = compute_features(char_networks()[0], grid);
  for (int slot = 1; slot < char_slot::kCount; ++slot) {
    EXPECT_THAT(run_char_network(grid, char_networks(), slot),
                ElementsAreArray(evaluate_plainly(built_in_blob(kCharBlobNames[slot]), features)))
        << slot;
  }
}

TEST(CharNetwork, BothPathsGiveTheSameFeaturesAndScores) {
  for (unsigned seed = 10; seed < 20; ++seed) {
    const CharGrid grid = random_grid(seed);
    const FeatureMap features = compute_features(char_networks()[0], grid, NetworkPath::kPortable);
    // Features are asserted equal first, and both classifier runs start from the portable map, so
    // differing scores can only come from evaluate_network.
    ASSERT_EQ(compute_features(char_networks()[0], grid, NetworkPath::kWide), features) << seed;
    for (int slot = 1; slot < char_slot::kCount; ++slot) {
      const char_network_type& classifier = char_networks()[slot];
      if (!classifier.loaded()) continue;
      std::vector<double> portable(classifier.output_count), wide(classifier.output_count);
      evaluate_network(classifier, features, portable, NetworkPath::kPortable);
      evaluate_network(classifier, features, wide, NetworkPath::kWide);
      EXPECT_EQ(wide, portable) << seed << " " << slot;
    }
  }
}

TEST(CharNetwork, FeaturesOfATurnedGridAreTheRotatedFeatures) {
  CharGrid grid = random_grid(2);
  FeatureMap rotated = compute_features(char_networks()[0], grid);
  for (int turn = 0; turn < 4; ++turn) {
    grid = turn_clockwise(grid);
    // The map is rotated along with the grid and not computed afresh, so rounding must not build
    // up: even after four turns each feature may be off by 1 at most.
    rotate_feature_map(rotated);
    const FeatureMap features = compute_features(char_networks()[0], grid);
    for (int i = 0; i < kFeatureCount; ++i) ASSERT_NEAR(features[i], rotated[i], 1) << i;
  }
}

TEST(CharNetwork, RefusesTruncatedAndInconsistentBlobs) {
  const std::span<const uint8_t> blob = built_in_blob(kCharBlobNames[char_slot::kMicr]);
  char_network_type network;
  for (size_t size : {size_t{0}, size_t{46}, size_t{200}, blob.size() - 1}) {
    EXPECT_EQ(load_char_network(blob.first(size), false, network), Status::kReadingNetwork);
  }
  // The node count, and the first layer's first input, first output and first weight.
  for (size_t field : {36, 68, 88, 96}) {
    std::vector<uint8_t> damaged(blob.begin(), blob.end());
    // Setting the third byte of a little-endian integer makes it 65536 or more, at odds with the
    // rest of the blob. The offsets from 68 on suit this blob alone, as the layer table's place
    // varies with the size at byte 44.
    damaged[field + 2] = 1;
    EXPECT_EQ(load_char_network(damaged, false, network), Status::kReadingNetwork) << field;
  }
  EXPECT_FALSE(network.loaded());
}

TEST(CharGrid, ShiftsMoveTheContentOneCellAndLoseTheEdge) {
  CharGrid grid{};
  // One marked cell at row 5, column 7 shows where each type moves the content; expected points
  // are x, y. Types 0 and 9 leave it in place.
  grid[5 * kGridSide + 7] = 9;
  const Point expected[] = {{7, 5}, {6, 5}, {8, 5}, {7, 4}, {7, 6},
                            {6, 4}, {8, 4}, {6, 6}, {8, 6}, {7, 5}};
  CharGrid full;
  full.fill(1);
  for (int type = 0; type < count_of(expected); ++type) {
    EXPECT_EQ(shift_char_grid(type, grid)[expected[type].y * kGridSide + expected[type].x], 9);
  }
  // A sideways shift empties one column of 24 cells; a diagonal one empties a row and a column
  // sharing a corner, 24 + 24 - 1 = 47.
  EXPECT_EQ(std::ranges::count(shift_char_grid(2, full), 0), 24);
  EXPECT_EQ(std::ranges::count(shift_char_grid(7, full), 0), 47);
}

TEST(NetworkQuery, AveragesShiftedGridsAndRenamesTurnedDirections) {
  const CharGrid grid = random_grid(3);
  const Scores shifted = run_char_network(grid, char_networks(), 6, {Averaging::kShifted, 5});
  double sum = 0;
  for (int type = 0; type < 5; ++type) {
    sum += run_char_network(shift_char_grid(type, grid), char_networks(), 6)[10];
  }
  EXPECT_DOUBLE_EQ(shifted[10], sum / 5);

  const Averaging all_turns{Averaging::kRotated, 4, true};
  const Scores before = run_char_network(grid, orientation_networks(), 2, all_turns);
  const Scores after = run_char_network(turn_clockwise(grid), orientation_networks(), 2, all_turns);
  // A clockwise turn moves the score of direction k to k + 1, and that of 3 to 0. Averaging four
  // turns without renaming the labels of each look would give both grids the same scores.
  for (int k = 0; k < 4; ++k) EXPECT_THAT(after[(k + 1) % 4], DoubleNear(before[k], 0.01));
}

TEST(NetworkQuery, AsksOnlyTheSelectedSlots) {
  SlotScores scores;
  const CharGrid grid = random_grid(4);
  NetworkQuery query{.slot_mask = 0xFFFB,
                     .averaging = {Averaging::kRotated, 0},
                     .enabled_only = true,
                     .slot_count = 16};
  run_char_network(grid, orientation_networks(), query, scores);
  for (int slot = 0; slot < count_of(scores); ++slot) {
    EXPECT_EQ(scores[slot].size(), slot == 2 ? 4 : 0) << slot;
  }

  scores[2][0] = 7;
  // With slot 2 outside the mask, rotated mode leaves its list alone, so the marker 7 survives.
  query.slot_mask = slot_bit(3);
  run_char_network(grid, orientation_networks(), query, scores);
  EXPECT_EQ(scores[2][0], 7);
  scores[9] = Scores(3);  // Beyond the registry, but inside the range.
  // Shifted mode also resets slots outside the mask: the marker in slot 2 becomes zero and the
  // list at 9 is emptied. With a count of 0 looks, slot 3 is zero too.
  query.averaging.mode = Averaging::kShifted;
  run_char_network(grid, orientation_networks(), query, scores);
  EXPECT_THAT(scores[2], Each(0));
  EXPECT_THAT(scores[3], Each(0));
  EXPECT_EQ(scores[9].size(), 0);
}

// Settling a lead early must change no verdict on it: the label leads the full scores by more than
// the margin exactly when it leads the settled ones so, which are then the full scores themselves.
TEST(NetworkQuery, ALeadSettledEarlyGivesTheVerdictOfEveryLook) {
  const auto leads_by = [](const Scores& scores, int label, double margin) {
    // Among equals the first label is best with margin 0, so a tie is no lead at margin 0.0. A
    // negative margin asks only that the label be best.
    const Ranking ranking = argmax_scores(scores);
    return ranking.best == label && ranking.margin > margin;
  };
  struct Case {
    int slot;
    Averaging averaging;
  };
  const Case cases[] = {{char_slot::kOcrbDetector, {Averaging::kRotated, 4}},
                        {char_slot::kChevronDetector, {Averaging::kRotated, 4}},
                        {6, {Averaging::kShifted, 5}}};
  int settled = 0, led = 0;
  for (const Case& test : cases) {
    for (unsigned seed = 0; seed < 40; ++seed) {
      const CharGrid grid = random_grid(100 + seed);
      NetworkQuery query{.slot_mask = slot_bit(test.slot), .averaging = test.averaging};
      SlotScores full;
      run_char_network(grid, char_networks(), query, full);
      for (int label : {0, 1}) {
        for (double margin : {-0.6, -0.2, 0.0, 0.2, 0.6}) {
          query.leads[test.slot] = {label, margin};
          SlotScores cut;
          run_char_network(grid, char_networks(), query, cut);
          const bool leads = leads_by(full[test.slot], label, margin);
          ASSERT_EQ(leads_by(cut[test.slot], label, margin), leads) << test.slot << " " << seed;
          // A difference from the full scores means that looks were left out, which is allowed
          // only where the label does not lead.
          const bool same = std::ranges::equal(cut[test.slot], full[test.slot]);
          if (leads) {
            EXPECT_TRUE(same) << test.slot << " " << seed;
          }
          settled += !same;
          led += leads;
        }
      }
    }
  }
  // Both kinds of verdict were met, and looks were saved.
  EXPECT_GT(led, 0);
  EXPECT_GT(settled, 0);
}

TEST(NetworkRegistry, HoldsDistinctNetworksOfTheRightShapes) {
  std::set<Vector<int16_t>> first_layers;
  const auto check = [&](const char_network_type& network, std::string_view alphabet, int layers) {
    EXPECT_EQ(network.alphabet, alphabet);
    EXPECT_EQ(count_of(network.layers), layers);
    // Each label costs 61 weights with 15 layers and 81 with 14, bias included. Four directions in
    // 14 layers so make 9540 + 81 * 4 = 9864.
    EXPECT_EQ(network.weight_count,
              layers == 15 ? 14400 + 61 * count_of(alphabet) : 9540 + 81 * count_of(alphabet));
    first_layers.insert(network.layers[0].weights);
  };
  for (int slot = 1; slot < char_slot::kCount; ++slot) {
    check(char_networks()[slot], kCharAlphabets[slot], 15);
  }
  for (int slot = 1; slot <= kScriptCount; ++slot) {
    check(orientation_networks()[slot], kDirectionAlphabet, 14);
  }
  check(mphp_networks()[kPrintKindSlot], kPrintKindAlphabet, 14);
  EXPECT_EQ(first_layers.size(), 36u);
}

// The weights of a blob, layer by layer, as stored.
struct StoredLayer {
  LayerRecord shape;
  std::vector<int16_t> weights;  // A row per output; in a classifier the bias first.
};

std::vector<StoredLayer> stored_layers(std::span<const uint8_t> blob) {
  const auto header = read_at<BlobHeader>(blob, 0);
  const size_t layers_at = 52 + read_at<int32_t>(blob, 44);
  const size_t weights_at = blob.size() - 2 * header.weight_count;
  const bool has_bias = blob[48] != 0;  // The feature network has no alphabet and no biases.
  std::vector<StoredLayer> layers;
  for (size_t at = layers_at; at < weights_at; at += sizeof(LayerRecord)) {
    StoredLayer layer{read_at<LayerRecord>(blob, at)};
    const int row = layer.shape.in_count + has_bias;
    for (int i = 0; i < layer.shape.out_count * row; ++i) {
      layer.weights.push_back(
          read_at<int16_t>(blob, weights_at + 2 * (layer.shape.weight_offset + i)));
    }
    layers.push_back(std::move(layer));
  }
  return layers;
}

TEST(NetworkRegistry, EveryBlobIsTrainedAloneAndStaysWithinItsArithmetic) {
  // The filters obey, in integers, what rotate_feature_map presumes of them.
  const std::vector<int16_t> filters = stored_layers(built_in_blob("features"))[0].weights;
  ASSERT_EQ(count_of(filters), kFilterCount * kPatchCells);
  const auto tap = [&](int f, int r, int c) {
    return filters[f * kPatchCells + r * kPatchSide + c];
  };
  int largest_feature = 0;
  for (int f = 0; f < kFilterCount / 2; ++f) {
    int taps = 0;
    for (int r = 0; r < kPatchSide; ++r) {
      for (int c = 0; c < kPatchSide; ++c) {
        // Filter f + 8 must be filter f turned clockwise, by the index rule of turn_clockwise, and
        // a half turn may change no more than a filter's sign. Rotating a feature map rests on
        // both.
        ASSERT_EQ(tap(f + 8, r, c), tap(f, kPatchSide - 1 - c, r)) << f;
        ASSERT_EQ(tap(f, kPatchSide - 1 - r, kPatchSide - 1 - c), kHalfTurnSigns[f] * tap(f, r, c))
            << f;
        taps += std::abs(tap(f, r, c));
      }
    }
    // The strongest response has 255 under each tap of one sign: absolute taps adding up to 65536
    // give 127 after the shift. The other filters are turned copies with the same sums.
    largest_feature = std::max(largest_feature, taps * 255 >> 17);
  }

  std::vector<std::string_view> names(kCharBlobNames.begin() + 1, kCharBlobNames.end());
  names.insert(names.end(), kOrientationBlobNames.begin() + 1, kOrientationBlobNames.end());
  names.push_back(kPrintKindBlobNames[kPrintKindSlot]);
  ASSERT_EQ(names.size(), 36u);
  std::set<std::vector<int16_t>> distinct;
  for (std::string_view name : names) {
    std::vector<int16_t> all;
    for (const StoredLayer& layer : stored_layers(built_in_blob(name))) {
      const LayerRecord& shape = layer.shape;
      const int row = shape.in_count + 1;
      const int64_t input = shape.in_start < kFeatureCount ? largest_feature : 4096;
      for (int j = 0; j < shape.out_count; ++j) {
        const auto weights = std::span(layer.weights).subspan(j * row, row);
        // No node is dead or constant, and no sum can overflow.
        EXPECT_NE(std::ranges::min(weights), std::ranges::max(weights)) << name;
        // The worst case pairs each weight with the largest input of matching sign. Below 2^31, a
        // 32-bit sum holds in any order of adding; with inputs of 4096 the absolute weights, bias
        // aside, must total less than 524288.
        int64_t reach = std::abs(weights[0]) * (int64_t{1} << shape.input_shift);
        for (int k = 1; k < row; ++k) reach += std::abs(weights[k]) * input;
        EXPECT_LT(reach, int64_t{1} << 31) << name << " at node " << shape.out_start + j;
      }
      all.insert(all.end(), layer.weights.begin(), layer.weights.end());
    }
    // Trained weights take many values; a copy of another network would not be distinct.
    EXPECT_GT(std::set(all.begin(), all.end()).size(), all.size() / 20) << name;
    distinct.insert(all);
  }
  EXPECT_EQ(distinct.size(), 36u);
}

TEST(NetworkRegistry, ALoadThatRunsOutOfMemoryLeavesNothingBehind) {
  // The registry has to be emptied first, because loading into a filled one keeps what is there,
  // as the end of this test shows.
  free_char_networks();
  std::vector<std::max_align_t> pool(300'000 / sizeof(std::max_align_t));
  pool_install(pool.data(), pool.size() * sizeof(std::max_align_t));
  EXPECT_THROW((void)load_char_networks(), std::bad_alloc);
  // So large a piece of the 300,000-byte pool can be had only if the failed load gave its memory
  // back.
  EXPECT_NO_THROW(Vector<uint8_t>(250'000));
  // The pool must go before the real load, for which it is too small, and before its storage is
  // destroyed.
  pool_uninstall();

  ASSERT_OK(load_char_networks());
  const char_network_type* first = char_networks().data();
  ASSERT_OK(load_char_networks());
  EXPECT_EQ(char_networks().data(), first);
}

// A lone score has no runner-up, so second stays 0 and the margin is the score itself. A second
// score of -999999 is not ranked either, but there the margin is 0.
TEST(Scores, RankingTakesTheFirstOfEqualsAndCopesWithShortLists) {
  const struct {
    std::vector<double> scores;
    int best, second;
    double margin;
  } cases[] = {{{0.2, 0.9, 0.9}, 1, 2, 0},
               {{0.25, 0.25, 1}, 2, 0, 0.75},
               {{0.5}, 0, 0, 0.5},
               {{0.5, -999999}, 0, 0, 0},
               {{}, 0, 0, 0}};
  for (const auto& expected : cases) {
    const Ranking ranking = argmax_scores(expected.scores);
    EXPECT_EQ(std::tie(ranking.best, ranking.second, ranking.margin),
              std::tie(expected.best, expected.second, expected.margin));
  }
}

}  // namespace
}  // namespace eqpx
