/*
 * Checks a colour mixture trained by k-means, mostly on samples small enough to work out by hand.
 * Densities are looked up in a table shared by a test's models, which the fixture fills before
 * each test. Training runs either through initTrain or through init, addSample and updateModel in
 * that order; weights, means and densities are read afterwards.
 */
#include "vel/xqpx/detection/MRFDetector/RandomFields/gaussians.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tavex::vel::xqpx::detection::detail {
namespace {

class GaussiansTest : public testing::Test {
 protected:
  GaussiansTest() { fillDensityTable(*table); }
  std::unique_ptr<DensityTable> table = std::make_unique<DensityTable>();
};

TEST_F(GaussiansTest, AFreshModelExplainsNothing) {
  const Gaussians model(3, *table);
  const Gaussians::Likelihood likelihood = model({10, 20, 30});
  EXPECT_EQ(model(1, {10, 20, 30}), 0);
  EXPECT_EQ(likelihood.density, 0);
  EXPECT_EQ(likelihood.component, 0);
  // The table holds exp(-q / 2). Entry 40000 stands for q = 1024, which makes a step 0.0256, and
  // the entry after it is 0.
  EXPECT_EQ((*table)[40000], std::exp(-512.0));
  EXPECT_EQ((*table)[40001], 0);
}

TEST_F(GaussiansTest, ModelOfNoComponentsIsRefused) {
  try {
    Gaussians(0, *table);
    FAIL();
  } catch (const cv::Exception& error) {
    EXPECT_EQ(error.code, cv::Error::StsAssert);
  }
}

TEST_F(GaussiansTest, DensityReadsTheTableAtTheCutIndex) {
  // Equal samples leave only the regularisation: covariance 5 on the diagonal.
  Gaussians model(1, *table);
  const std::vector<Colour> samples(5, Colour(100, 100, 100));
  model.initTrain(samples, 8, false);
  EXPECT_EQ(model.memberCounts(), std::vector<size_t>{5});  // Converged in its first pass.
  // The determinant of 5 on the diagonal is 5 * 5 * 5 = 125. The factor holds one root of 2 pi,
  // not three, so densities compare with each other but do not integrate to 1.
  const double normaliser = 1 / std::sqrt(2 * CV_PI) / std::sqrt(125.0);
  EXPECT_NEAR(model(0, {100, 100, 100}), normaliser, 1e-15);
  // q = |d|^2 / 5.
  EXPECT_GT(model(0, {164, 132, 100}), 0);
  // The offsets 64 and 32 give (4096 + 1024) / 5 = 1024, the last q with a density. Adding 0.15 /
  // 5 = 0.03 goes more than a step beyond it and gives 0.
  EXPECT_EQ(model(0, {164, 132, 100 + std::sqrt(0.15)}), 0);
  EXPECT_EQ(model({164, 132, 100 + std::sqrt(0.15)}).density, 0);
  // Squaring 1e200 overflows to infinity, which must not become a table index.
  EXPECT_EQ(model(0, {1e200, 0, 0}), 0);
}

TEST_F(GaussiansTest, ModelsOfOneColourTieExactlyWhateverTheirSampleCounts) {
  // Divided by the reciprocal of 116400, a sum of equal colours misses the colour by a hair.
  const Colour brown(77, 98, 101);
  Gaussians many(1, *table);
  Gaussians few(1, *table);
  many.initTrain(std::vector<Colour>(116400, brown), 8, false);
  few.initTrain(std::vector<Colour>(3600, brown), 8, false);
  EXPECT_EQ(many.mean(0), brown);
  EXPECT_EQ(many(brown).density, few(brown).density);
}

TEST_F(GaussiansTest, EqualDensitiesGoToTheLowerComponent) {
  Gaussians model(2, *table);
  std::vector<Colour> samples;
  for (int i = 0; i < 4; ++i) samples.insert(samples.end(), {{100, 90, 80}, {120, 90, 80}});
  model.initTrain(samples, 8, false);
  EXPECT_EQ(model.weight(0), 0.5);
  EXPECT_EQ(model.whichGaussian({110, 90, 80}), 0);
  EXPECT_EQ(model.whichGaussian({111, 90, 80}), 1);
  const Gaussians::Likelihood likelihood = model({100, 90, 80});
  EXPECT_NEAR(likelihood.density, 0.5 * (model(0, {100, 90, 80}) + model(1, {100, 90, 80})), 1e-18);
}

TEST_F(GaussiansTest, KMeansCountsPassesThatDoNotConvergeAndKeepsEarlierMembers) {
  const std::vector<Colour> samples = {{0, 0, 0}, {10, 0, 0}, {11, 0, 0}, {100, 0, 0}};
  // A limit of 0 leaves the first two samples as centroids, 0 and 10. The first pass gives 0 / 1
  // and (10 + 11 + 100) / 3. In the second, 10 and 11 change sides, but the old sums stay: (0 + 0
  // + 10 + 11) / 4 and (121 + 100) / 4. The third adds the same again: 42 / 7 and 321 / 5.
  const struct {
    int limit;
    double first;
    double second;
  } cases[] = {{0, 0, 10}, {1, 0, 121.0 / 3}, {2, 21.0 / 4, 221.0 / 4}, {3, 42.0 / 7, 321.0 / 5}};
  for (const auto& [limit, first, second] : cases) {
    Gaussians model(2, *table);
    model.initTrain(samples, limit, false);
    ASSERT_EQ(model.centroids().size(), 2u);
    EXPECT_NEAR(model.centroids()[0][0], first, 1e-12) << limit;
    EXPECT_NEAR(model.centroids()[1][0], second, 1e-12) << limit;
  }
}

TEST_F(GaussiansTest, ComponentsWithoutSamplesWeighNothing) {
  Gaussians model(3, *table);
  model.initTrain(std::vector<Colour>{{50, 50, 50}, {60, 60, 60}}, 8, false);
  EXPECT_EQ(model.weight(2), 0);
  EXPECT_EQ(model(2, {50, 50, 50}), 0);
  EXPECT_EQ(model.whichGaussian({60, 60, 60}), 1);

  // init drops the earlier training: component 0 had a sample at 50, yet afterwards weighs 0, and
  // even that colour goes to component 1.
  model.init();
  for (int i = 0; i < 3; ++i) model.addSample(1, {70, 70, 70});
  model.updateModel();
  EXPECT_EQ(model.weight(0), 0);
  EXPECT_EQ(model.weight(1), 1);
  EXPECT_EQ(model.mean(1), Colour(70, 70, 70));
  EXPECT_EQ(model.whichGaussian({50, 50, 50}), 1);
}

TEST_F(GaussiansTest, RandomStartShufflesTheFirstCentroids) {
  std::vector<Colour> samples;
  for (int i = 0; i < 50; ++i) samples.emplace_back(i * 5, 255 - i * 5, i % 7);
  Gaussians shuffled(4, *table);
  // With no pass allowed the centroids stay the starting samples, so a difference can come from
  // the shuffle alone.
  shuffled.initTrain(samples, 0, true);
  Gaussians plain(4, *table);
  plain.initTrain(samples, 0, false);
  EXPECT_NE(shuffled.centroids(), plain.centroids());
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail
