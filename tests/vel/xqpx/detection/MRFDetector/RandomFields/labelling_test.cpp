/*
 * Checks the labelling steps on images small enough to count by hand: placing seeds, training the
 * two mixtures from them, relabelling pixels, the energies, and the two iterative solvers. Data
 * runs from settings to a seeded label map, from there to the mixtures, and then into the
 * relabelling or solver call, which writes its result into the label map it is given. Seeding
 * therefore has to come before training, and training before any relabelling. The fixture shares
 * its density table with the mixtures of each test.
 */
#include "vel/xqpx/detection/MRFDetector/RandomFields/labelling.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavex::vel::xqpx::detection::detail {
namespace {

// The table and image are created by their member initialisers, so they already exist when the
// constructor fills them. The image is random noise with one flat square in columns and rows 6 to
// 17, which gives the models something to tell apart.
class LabellingTest : public testing::Test {
 protected:
  LabellingTest() {
    fillDensityTable(*table);
    cv::randu(image, 0, 256);
    image(cv::Rect(6, 6, 12, 12)).setTo(cv::Scalar(200, 120, 140));
  }

  // Fits both mixtures to the seeds in `labels`, which stay as they are. The component map is
  // scratch space here and is dropped on return.
  Mixtures trained(int samplingMode, const Labels& labels, int components = 2) {
    Mixtures mixtures{Gaussians(components, *table), Gaussians(components, *table)};
    ComponentMap map(labels.size());
    initGaussians(image, labels, mixtures, samplingMode, map, 8, false);
    return mixtures;
  }

  std::unique_ptr<DensityTable> table = std::make_unique<DensityTable>();
  cv::Mat image = cv::Mat(24, 24, CV_8UC3);
};

TEST_F(LabellingTest, SeedsAFrameAndACentreSquare) {
  RandomFieldsConfigurationDetail settings;
  settings.backgroundMargin = 2;
  settings.foregroundSizeRatio = 0.5;
  // The size is width by height, but labels are indexed by row, then column. The square spans
  // columns 10 - 2 = 8 to 11 and rows 5 - 2 = 3 to 6, hence the 16 pixels and the two corner cells
  // checked below.
  const Labels labels = seedLabels({20, 10}, settings);
  EXPECT_EQ(labels(0, 0), kBackgroundSeed);
  EXPECT_EQ(labels(9, 18), kBackgroundSeed);
  EXPECT_EQ(labels(2, 2), kUndecided);
  // Half a side of trunc(10 * 0.25) = 2 around (10, 5).
  EXPECT_EQ(cv::countNonZero(labels == kForegroundSeed), 16);
  EXPECT_EQ(labels(3, 8), kForegroundSeed);
  EXPECT_EQ(labels(6, 11), kForegroundSeed);

  settings.samplingMode = kSquareOnly;
  EXPECT_EQ(cv::countNonZero(seedLabels({20, 10}, settings) == kBackgroundSeed), 0);
  settings.samplingMode = kFrameOnly;
  EXPECT_EQ(cv::countNonZero(seedLabels({20, 10}, settings) == kForegroundSeed), 0);
}

// Run under the thread sanitizer too: the two models are evaluated in two tasks.
using ThreadsLabelling = LabellingTest;

TEST_F(ThreadsLabelling, ParallelRelabellingEqualsTheSequentialOne) {
  RandomFieldsConfigurationDetail settings;
  settings.backgroundMargin = 3;
  for (int mode : {kFrameAndSquare, kSquareOnly}) {
    settings.samplingMode = mode;
    Labels sequential = seedLabels(image.size(), settings);
    const Mixtures mixtures = trained(mode, sequential);
    // The copy has to be taken before the first relabelling. Plain assignment would share the
    // pixels, and the comparison would then hold whatever the two calls did.
    Labels parallel = sequential.clone();
    ComponentMap sequentialMap(image.size()), parallelMap(image.size());
    const Decision decision = mode == kSquareOnly ? Decision::kRatio : Decision::kLikelihood;
    updateProbability(image, mixtures, decision, nullptr, sequential, sequentialMap);
    ProbabilityMaps maps;
    updateProbability(image, mixtures, decision, &maps, parallel, parallelMap);
    EXPECT_EQ(cv::countNonZero(sequential != parallel), 0) << mode;
    EXPECT_EQ(cv::norm(sequentialMap, parallelMap, cv::NORM_INF), 0) << mode;
    // Guards against two maps that agree merely because no pixel became foreground.
    EXPECT_GT(countFgd(sequential), 0) << mode;
  }
}

TEST_F(LabellingTest, DecisionsOnEqualAndMissingDensities) {
  // Both models trained on the same colours explain every pixel equally.
  Labels seeds(image.size(), kUndecided);
  seeds(cv::Rect(0, 0, 24, 12)).setTo(kBackgroundSeed);
  seeds(cv::Rect(0, 12, 24, 12)).setTo(kForegroundSeed);
  cv::Mat uniform(image.size(), CV_8UC3, cv::Scalar(10, 20, 30));
  Mixtures mixtures{Gaussians(1, *table), Gaussians(1, *table)};
  ComponentMap map(image.size());
  initGaussians(uniform, seeds, mixtures, kFrameAndSquare, map, 8, false);

  Labels labels(image.size(), kUndecided);
  updateProbability(uniform, mixtures, Decision::kLikelihood, nullptr, labels, map);
  EXPECT_EQ(cv::countNonZero(labels == kBackground), 24 * 24);

  // A colour that neither explains: 0 / 0 is foreground under the ratio.
  const cv::Mat far(image.size(), CV_8UC3, cv::Scalar(250, 250, 250));
  // The call before left the whole map as background, so it is cleared to make the count show this
  // call's decisions alone.
  labels.setTo(kUndecided);
  updateProbability(far, mixtures, Decision::kRatio, nullptr, labels, map);
  EXPECT_EQ(cv::countNonZero(labels == kForeground), 24 * 24);
}

TEST_F(LabellingTest, SmoothingEnergies) {
  Labels labels(3, 3, kUndecided);
  labels(0, 1) = kBackgroundSeed;
  labels(1, 0) = kBackground;
  labels(1, 2) = kForeground;
  const double beta = 0.5;
  // An equal neighbour lowers the energy by beta and a different one raises it. The background
  // seed above counts as background, and the undecided pixel below counts as different: -0.5 - 0.5
  // + 0.5 + 0.5 = 0.
  EXPECT_EQ(doubleton(labels, {1, 1}, kBackground, beta), -0.5 - 0.5 + 0.5 + 0.5);
  EXPECT_EQ(doubleton(labels, {1, 1}, kForeground, beta), 0.5 + 0.5 - 0.5 + 0.5);
  EXPECT_EQ(doubleton(labels, {0, 0}, kUndecided, beta), 1.0);  // Two neighbours in the map.
  EXPECT_EQ(
      singleton(image, trained(kFrameAndSquare, seedLabels(image.size(), {})), {0, 0}, kUndecided)
          .energy,
      0);
}

TEST_F(LabellingTest, IcmKeepsTheSeedsAndDecidesEveryOtherPixel) {
  RandomFieldsConfigurationDetail settings;
  settings.backgroundMargin = 3;
  Labels labels = seedLabels(image.size(), settings);
  Mixtures mixtures = trained(kFrameAndSquare, labels);
  const Labels seeds = labels.clone();
  ICM(image, labels, mixtures, 0.025, 8, kFrameAndSquare, 0.05);
  // Seeds are picked out by number, so this check relies on both seed labels lying below
  // kBackground and on kUndecided not doing so.
  EXPECT_EQ(cv::countNonZero((seeds < kBackground) & (labels != seeds)), 0);
  EXPECT_EQ(cv::countNonZero(labels == kUndecided), 0);
  // Inside the page square, every pixel ends as foreground.
  EXPECT_EQ(cv::countNonZero(labels(cv::Rect(7, 7, 10, 10)) == kForeground) +
                cv::countNonZero(labels(cv::Rect(7, 7, 10, 10)) == kForegroundSeed),
            100);
}

TEST_F(LabellingTest, GibbsEndsWhereItsDrawWouldSwingForEver) {
  cv::Mat flat(image.size(), CV_8UC3, cv::Scalar(30, 60, 90));
  flat(cv::Rect(6, 6, 12, 12)).setTo(cv::Scalar(200, 120, 140));
  RandomFieldsConfigurationDetail settings;
  settings.backgroundMargin = 3;
  Labels labels = seedLabels(image.size(), settings);
  Mixtures mixtures{Gaussians(1, *table), Gaussians(1, *table)};
  ComponentMap map(labels.size());
  initGaussians(flat, labels, mixtures, kFrameAndSquare, map, 8, false);
  // A pixel that the foreground cannot explain at all turns foreground by the draw, so the
  // background and the whole map take turns.
  gibbs(flat, labels, mixtures, 0.025, 8, 0.05);
  // Seeds keep their own label value, so the page is the union of decided and seeded foreground.
  // The square is foreground in both states the map swings between, so its 12 * 12 = 144 pixels
  // hold wherever the loop stops. Nothing is asserted about the pixels around it.
  const cv::Mat page = (labels == kForeground) | (labels == kForegroundSeed);
  EXPECT_EQ(cv::countNonZero(page(cv::Rect(6, 6, 12, 12))), 144);
  EXPECT_EQ(cv::countNonZero(labels == kUndecided), 0);
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail
