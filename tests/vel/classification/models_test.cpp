/*
 * Checks how linear SVM models turn into weights and how those weights score samples. The models
 * are built by hand from a few support vectors with small numbers, so the expected values can be
 * worked out on paper. A binary model sums its vectors into one weight vector, a compact model
 * rearranges several of these by feature, and the classifiers subtract the threshold from the
 * weighted sum.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "samples.h"
#include "vel/classification/svm/binary_classifier.h"
#include "vel/classification/svm/compact_multi_model.h"
#include "vel/classification/svm/multi_classifier.h"

namespace tavex::vel::classification::svm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using ::testing::ThrowsMessage;

BinaryModel modelOf(std::vector<SupportVector> vectors, float threshold = 0.0f) {
  BinaryModel model;
  model.setSupportVectors(vectors);
  model.setThreshold(threshold);
  return model;
}

// Each vector counts times its coefficient: index 3 gets 0.5 * 2 - 1 * 1 = 0 and index 1 gets -1 *
// 2 = -2. The result is as long as the vectors' declared size, zeros included.
TEST(ModelsTest, WeightsSumTheSupportVectors) {
  EXPECT_TRUE(BinaryModel().getWeights().empty());
  EXPECT_THAT(modelOf({{0.5f, sparse(5, {{3, 2.0f}})}, {-1.0f, sparse(5, {{3, 1.0f}, {1, 2.0f}})}})
                  .getWeights(),
              ElementsAre(0.0f, -2.0f, 0.0f, 0.0f, 0.0f));
  // A larger declared size would write past the weights.
  EXPECT_THAT(
      [] {
        modelOf({{1.0f, sparse(2, {})}, {1.0f, sparse(4, {{3, 1.0f}})}}).getWeights();
      },
      ThrowsMessage<std::runtime_error>(HasSubstr("[01010]")));
}

TEST(ModelsTest, ClearKeepsPriorsAndOriginalCosts) {
  BinaryModel model = modelOf({{1.0f, sparse(1, {})}}, 2.0f);
  model.setPriors(0.3f, 0.7f);
  model.setName("m");
  model.clear();
  EXPECT_EQ(model.getPriors(), std::make_pair(0.3f, 0.7f));
  EXPECT_TRUE(model.getSupportVectors().empty());
  EXPECT_EQ(model.getThreshold(), 0.0f);
  EXPECT_TRUE(model.getName().empty());
}

TEST(ModelsTest, CompactionTransposesAndDropsTinyWeights) {
  MultiModel multi;
  EXPECT_THAT([&] { CompactMultiModel{multi}; },
              ThrowsMessage<std::runtime_error>(HasSubstr("[01009]")));
  // The compact table is indexed by feature and lists (class, weight) pairs. Class 0 has no
  // vectors and so appears in no list. The thresholds change sign, so that they can be added to a
  // score.
  multi.setName("pages");
  multi.setBinaryModels(
      {BinaryModel(),
       modelOf({{1.0f, sparse(3, {{0, 1.1920929e-07f}, {1, 1.2e-07f}, {2, 2.0f}})}}, 0.5f)});
  const CompactMultiModel compact(multi);
  EXPECT_EQ(compact.getName(), "pages");
  EXPECT_THAT(compact.getThresholds(), ElementsAre(0.0f, -0.5f));
  ASSERT_EQ(compact.getFeatures().size(), 3u);
  // 1.1920929e-07 is the float epsilon and is dropped, while 1.2e-07, just above it, stays.
  EXPECT_TRUE(compact.getFeatures()[0].empty());
  EXPECT_THAT(compact.getFeatures()[1], ElementsAre(Pair(1u, 1.2e-07f)));
  EXPECT_THAT(compact.getFeatures()[2], ElementsAre(Pair(1u, 2.0f)));

  // Neither vector has an entry, so it is the declared sizes, 10 and 12, that must agree between
  // classes.
  multi.getBinaryModels()[0] = modelOf({{1.0f, sparse(10, {})}});
  multi.getBinaryModels()[1] = modelOf({{1.0f, sparse(12, {})}});
  EXPECT_THAT([&] { CompactMultiModel{multi}; },
              ThrowsMessage<std::runtime_error>(HasSubstr("[01010]")));
}

TEST(ClassifiersTest, BinaryScoresReadOnlyTheWeightsLength) {
  // The weights are (1, 2) and the threshold 0.5: the sparse sample scores 2 * 3 - 0.5 = 5.5, and
  // the dense one 1 + 2 - 0.5 = 2.5 with its third entry ignored.
  LinearBinaryClassifier classifier(modelOf({{1.0f, sparse(2, {{0, 1.0f}, {1, 2.0f}})}}, 0.5f));
  EXPECT_FLOAT_EQ(classifier.classify(sparse(2, {{1, 3.0f}})), 5.5f);
  EXPECT_FLOAT_EQ(classifier.classify(std::vector<float>{1, 1, 7}), 2.5f);
  EXPECT_FLOAT_EQ(classifier.classify(std::vector<float>{1}), 0.5f);  // missing entries count 0
  EXPECT_FLOAT_EQ(classifier.classify(sparse(2, {})), -0.5f);
  EXPECT_THAT(
      classifier.classify(std::vector<FeatureVector>{sparse(2, {}), sparse(2, {{0, 1.0f}})}),
      ElementsAre(-0.5f, 0.5f));
  EXPECT_THAT([&] { classifier.setModel(BinaryModel()); },
              ThrowsMessage<std::runtime_error>(HasSubstr("[01009]")));
  // The refused model must leave the earlier one in place.
  EXPECT_EQ(classifier.getThreshold(), 0.5f);
}

TEST(ClassifiersTest, MultiScoresPerClass) {
  MultiModel multi;
  multi.setBinaryModels({BinaryModel(), modelOf({{2.0f, sparse(2, {{0, 1.0f}})}}, 1.0f)});
  const LinearMultiClassifier classifier(multi);
  EXPECT_THAT(classifier.classify(sparse(2, {{0, 3.0f}})), ElementsAre(0.0f, 5.0f));
  EXPECT_THAT(classifier.classify(sparse(9, {{0, 3.0f}, {8, 1.0f}})), ElementsAre(0.0f, 5.0f));
  EXPECT_THAT(classifier.classify(std::vector<float>{1.0f, 4.0f}), ElementsAre(0.0f, 1.0f));
  // Unlike the binary classifier, this one refuses a dense sample shorter than the weights.
  EXPECT_THAT([&] { classifier.classify(std::vector<float>{1.0f}); },
              ThrowsMessage<std::runtime_error>(HasSubstr("differ in length")));
  EXPECT_EQ(classifier.classify(std::vector<FeatureVector>(3, sparse(2, {}))).size(), 3u);

  const LinearMultiClassifier empty;
  EXPECT_THAT([&] { empty.classify(sparse(2, {})); },
              ThrowsMessage<std::runtime_error>(HasSubstr("[01009]")));
  EXPECT_TRUE(empty.classify(std::vector<FeatureVector>{}).empty());
}

}  // namespace
}  // namespace tavex::vel::classification::svm
