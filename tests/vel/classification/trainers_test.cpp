/*
 * Trains linear SVMs with four binary trainers on tiny sample sets and compares weights,
 * thresholds and alphas with optima worked out by hand. The inner steps of the primal trainer,
 * among them its dual, its objective and its least-squares solver, are also called directly.
 * Towards the end a multi-class trainer runs each binary trainer one class against the rest, and a
 * classifier built from the result must give the training samples their own classes back. Refused
 * input is told apart by the number in the error's message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "samples.h"
#include "vel/classification/svm/l2d_linear_binary_trainer.h"
#include "vel/classification/svm/med_linear_binary_trainer.h"
#include "vel/classification/svm/multi_classifier.h"
#include "vel/classification/svm/multi_trainer.h"
#include "vel/classification/svm/primal_linear_binary_trainer.h"
#include "vel/classification/svm/smo_linear_binary_trainer.h"

namespace tavex::vel::classification::svm {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::HasSubstr;

// Answers the message of the runtime_error that `call` throws. When nothing is thrown, the answer
// contains no error number, so a HasSubstr check on it fails; exceptions of other types pass
// through to the test.
template <class Call>
std::string failureOf(Call call) {
  try {
    call();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no failure";
}

TEST(TrainersTest, TwoPointsReachTheOptimaOfEachDual) {
  const TwoPoints data;
  PrimalLinearBinaryTrainer primal;
  const BinaryModel p = primal.train(data.features, data.labels, data.costs, {});
  // Least squares with a penalty of 1 on w: (2 * 2 + 2 * 2 + 1) w = 2 + 2, so w = 4/9. The two
  // points mirror each other, which puts the threshold at 0.
  EXPECT_NEAR(weightOf(p), 4.0 / 9.0, 1e-6);
  EXPECT_EQ(p.getThreshold(), 0.0f);
  // The primal trainer packs its weights into a single support vector and leaves the alphas at 0.
  EXPECT_EQ(p.getSupportVectors().size(), 1u);
  EXPECT_EQ(primal.getAlphas(), std::vector<float>(2, 0.0f));

  L2DLinearBinaryTrainer l2d;
  l2d.setTolerance(1e-6f);
  const BinaryModel l = l2d.train(data.features, data.labels, data.costs, {});
  // The minimum of w^2 / 2 + 2 (1 - 2w)^2: the slope w - 8 (1 - 2w) is 0 at w = 8/17.
  EXPECT_NEAR(weightOf(l), 8.0 / 17.0, 1e-5);
  EXPECT_EQ(l.getThreshold(), 0.0f);
  L2DLinearBinaryTrainer scaled(true);
  scaled.setTolerance(1e-6f);
  EXPECT_NEAR(weightOf(scaled.train(data.features, data.labels, data.costs, {})), 1.6, 1e-5);

  MEDLinearBinaryTrainer med;
  med.setTolerance(1e-6f);
  const BinaryModel m = med.train(data.features, data.labels, data.costs, {});
  // The smaller root of w^2 - 5w + 2 = 0, about 0.4385.
  EXPECT_NEAR(weightOf(m), (10 - std::sqrt(68.0)) / 4, 1e-5);
  EXPECT_NEAR(m.getThreshold(), 0.0f, 1e-5);

  SMOLinearBinaryTrainer smo;
  // With points at 1 and -1, alphas of 0.5 give w = 0.5 + 0.5 = 1, which puts both samples exactly
  // on their margins.
  const BinaryModel s =
      smo.train({sparse(1, {{0, 1.0f}}), sparse(1, {{0, -1.0f}})}, data.labels, data.costs, {});
  EXPECT_THAT(smo.getAlphas(), ElementsAre(FloatNear(0.5f, 1e-6f), FloatNear(0.5f, 1e-6f)));
  EXPECT_NEAR(weightOf(s), 1.0, 1e-6);
  EXPECT_EQ(s.getThreshold(), 0.0f);
  for (const BinaryModel* model : {&p, &l, &m, &s}) {
    EXPECT_EQ(model->getKernelType(), LINEAR);
    EXPECT_FALSE(std::isnan(weightOf(*model)));
  }
}

TEST(TrainersTest, InputIsRefusedInOrder) {
  const TwoPoints data;
  L2DLinearBinaryTrainer l2d;
  MEDLinearBinaryTrainer med;
  SMOLinearBinaryTrainer smo;
  PrimalLinearBinaryTrainer primal;
  // Each call has one thing wrong (no samples, one label for two samples, a cost of 0), so the
  // number in the message shows which check refused it.
  for (BinaryTrainer* trainer : std::initializer_list<BinaryTrainer*>{&l2d, &med, &smo, &primal}) {
    EXPECT_THAT(failureOf([&] { trainer->train({}, {}, data.costs, {}); }), HasSubstr("[01003]"));
    EXPECT_THAT(failureOf([&] { trainer->train(data.features, {1.0f}, data.costs, {}); }),
                HasSubstr("[01005]"));
    EXPECT_THAT(failureOf([&] {
                  trainer->train(data.features, data.labels, {0.0f, 1.0f}, {});
                }),
                HasSubstr("[01001]"));
  }
  // Labels of a single class are refused under two numbers, one for all positive and one for all
  // negative. The primal trainer is left out, as it accepts them.
  for (BinaryTrainer* trainer : std::initializer_list<BinaryTrainer*>{&l2d, &med, &smo}) {
    EXPECT_THAT(failureOf([&] {
                  trainer->train(data.features, {1.0f, 1.0f}, data.costs, {});
                }),
                HasSubstr("[01012]"));
    EXPECT_THAT(failureOf([&] {
                  trainer->train(data.features, {-1.0f, -1.0f}, data.costs, {});
                }),
                HasSubstr("[01011]"));
  }
  // The primal trainer has no class test: one class alone trains from a zero start.
  EXPECT_NO_THROW(primal.train(data.features, {1.0f, 1.0f}, data.costs, {}));
  // The other calls leave the last argument empty; the primal trainer refuses one that holds a
  // value per sample.
  EXPECT_THAT(failureOf([&] {
                primal.train(data.features, data.labels, data.costs, {0.5f, 0.5f});
              }),
              HasSubstr("[01015]"));
}

TEST(TrainersTest, EntropyTrainerRaisesLowCosts) {
  const TwoPoints data;
  MEDLinearBinaryTrainer med;
  const BinaryModel model = med.train(data.features, data.labels, {0.1f, 0.2f}, {});
  // The model reports the raised costs that the training used, not the 0.1 and 0.2 that were
  // passed in.
  EXPECT_EQ(model.getCosts(), std::make_pair(0.4f, 0.4f));
}

TEST(TrainersTest, EqualSamplesGiveNoStepToTheSmoTrainer) {
  // eta is exactly 0 for the two equal samples: that pair may not step, and the third sample
  // carries the training to the dual's optimum, both equal samples at their bound and w = 0.
  SMOLinearBinaryTrainer smo;
  const auto x = sparse(2, {{0, 1.0f}, {1, 1.0f}});
  const BinaryModel model =
      smo.train({x, x, sparse(2, {{0, -1.0f}})}, {1.0f, -1.0f, -1.0f}, {1.0f, 1.0f}, {});
  EXPECT_THAT(smo.getAlphas(),
              ElementsAre(FloatNear(1.0f, 1e-6f), FloatNear(1.0f, 1e-6f), FloatNear(0.0f, 1e-6f)));
  // With w = 0 every output is minus the threshold, -1. The positive sample misses its margin and
  // so stays at its bound, while both negative ones lie exactly on theirs.
  EXPECT_NEAR(model.getThreshold(), 1.0f, 1e-6f);
}

TEST(TrainersTest, PrimalTrainsTheDifferenceToConstrainingWeights) {
  const TwoPoints data;
  PrimalLinearBinaryTrainer primal;
  // The penalty falls on the distance d from the constraining weight u, so 9d = 4 - 8u. For u =
  // 0.5, d is 0 and w stays 0.5; for u = 0.3, d = 1.6/9 and w = 0.3 + 1.6/9 = 43/90.
  primal.setConstrainingWeights({0.5f}, 0.0f);
  EXPECT_NEAR(weightOf(primal.train(data.features, data.labels, data.costs, {})), 0.5, 1e-6);
  primal.setConstrainingWeights({0.3f}, 0.0f);
  EXPECT_NEAR(weightOf(primal.train(data.features, data.labels, data.costs, {})), 43.0 / 90.0,
              1e-6);

  PrimalLinearBinaryTrainer started;
  // Three start weights do not fit samples of one dimension; training must still arrive at the
  // usual 4/9.
  started.setInitialWeights({1.0f, 2.0f, 3.0f}, 0.25f);  // not of the data's dimension
  EXPECT_NEAR(weightOf(started.train(data.features, data.labels, data.costs, {})), 4.0 / 9.0, 1e-6);
}

TEST(TrainersTest, PrimalSolutionHasItsDualAndIsTheObjectivesMinimum) {
  const TwoPoints data;
  const FlatSamples samples(data.features);
  const std::vector<double> bias(2, 1.0), offsets(2, 0.0);
  const PrimalLinearBinaryTrainer::Problem problem{samples, bias, data.labels, offsets, 1.0, 1.0};
  PrimalLinearBinaryTrainer primal;
  std::vector<float> alphas;
  primal.getDual(problem, {4.0 / 9.0}, 0.0, alphas);
  // Each alpha is what the sample lacks to reach 1, with its label's sign: 1 - 2 * 4/9 = 1/9.
  EXPECT_THAT(alphas, ElementsAre(FloatNear(1.0f / 9, 1e-6f), FloatNear(-1.0f / 9, 1e-6f)));
  const double best = primal.objFunction(problem, {4.0 / 9.0}, 0.0);
  // Small moves of the weight and of the bias must both raise the objective, as they do around a
  // minimum.
  EXPECT_LT(best, primal.objFunction(problem, {0.45}, 0.0));
  EXPECT_LT(best, primal.objFunction(problem, {0.44}, 0.01));
  std::vector<double> outputs(2);
  // At w = 4/9 both samples score 8/9 on their own side, short of 1, so both count as active. The
  // answer is false when the flags already say so and true when one of them is out of date.
  EXPECT_FALSE(primal.checkOptimality(problem, {4.0 / 9.0}, 0.0, {1, 1}, outputs));
  EXPECT_TRUE(primal.checkOptimality(problem, {4.0 / 9.0}, 0.0, {0, 1}, outputs));
}

TEST(TrainersTest, PrimalLinearTransformsWalkTheStoredEntriesOnly) {
  const FlatSamples samples({sparse(3, {{0, 1.0f}, {2, 2.0f}}), sparse(3, {{1, 3.0f}}),
                             sparse(3, {{0, -0.25f}}), sparse(3, {{1, 2.0f}, {2, -1.0f}})});
  const std::vector<double> h{1.0, 2.0, 1.0, 1.0}, offsets(4, 0.0);
  const std::vector<float> labels(4, 1.0f);
  const PrimalLinearBinaryTrainer::Problem problem{samples, h, labels, offsets, 1.0, 1.0};
  const PrimalLinearBinaryTrainer primal;

  // h_j pb + p.x_j for the active samples 0, 2 and 3: 0.5 + 2 + 2, 0.5 - 0.5 (kept), 0.5 + 2 - 1.
  const auto outputs = primal.linearTrans(problem, {0, 2, 3}, {2.0, 1.0, 1.0}, 0.5);
  // The result is as long as the sample set, but sample 1, which is not in the active list, has no
  // stored entry. A computed 0 is stored all the same, so iterating visits exactly the active
  // samples.
  EXPECT_EQ(outputs.size(), 4u);
  std::vector<std::pair<std::size_t, double>> stored;
  for (auto it = outputs.begin(); it != outputs.end(); ++it) stored.emplace_back(it.index(), *it);
  EXPECT_THAT(stored, ElementsAre(std::pair<std::size_t, double>{0, 4.5},
                                  std::pair<std::size_t, double>{2, 0.0},
                                  std::pair<std::size_t, double>{3, 1.5}));

  // Adds 2 x_0 - x_1 + 0.5 x_3 to r and 2 h_0 - h_1 + 0.5 h_3 to rb.
  PrimalLinearBinaryTrainer::SampleVector z(4, 3);
  z.push_back(0, 2.0);
  z.push_back(1, -1.0);
  z.push_back(3, 0.5);
  std::vector<double> r{1.0, 0.0, 0.0};
  double rb = 1.0;
  primal.linearTrans(problem, z, r, rb);
  // r = (1 + 2 * 1, -1 * 3 + 0.5 * 2, 2 * 2 - 0.5 * 1) and rb = 1 + 2 * 1 - 1 * 2 + 0.5 * 1. Both
  // are added to, not overwritten, which their starting 1s bring out.
  EXPECT_THAT(r, ElementsAre(3.0, -2.0, 3.5));
  EXPECT_EQ(rb, 1.5);
}

TEST(TrainersTest, PrimalLeastSquaresTakesConjugateStepsWithinItsBudget) {
  // Samples 0 to 2 are active; sample 3 is not and must not count. With h = 1 and lambda = 1 the
  // unknowns v = (w0, w1, b) solve (A^T A + I) v = A^T y, that is
  //   [7 1 0; 1 2 -1; 0 -1 4] v = (2, 1, 1), so v = (1/5, 3/5, 2/5).
  // From v = 0: r0 = (2, 1, 1), step 6/36 = 1/6, v1 = (1/3, 1/6, 1/6) and r1 = (-1/2, 1/2, 1/2).
  // Conjugate gradients: p1 = r1 + (|r1|^2 / |r0|^2) p0 = r1 + p0 / 8 = (-1/4, 5/8, 5/8), step
  // (3/4) / (27/16) = 4/9, v2 = (2/9, 4/9, 4/9); the third step reaches v.
  // Steepest descent: p1 = r1, step (3/4) / (9/4) = 1/3, v2 = (1/6, 1/3, 1/3).
  const FlatSamples samples({sparse(2, {{0, -1.0f}, {1, -1.0f}}), sparse(2, {{0, -1.0f}}),
                             sparse(2, {{0, 2.0f}}), sparse(2, {{1, 2.0f}})});
  const std::vector<double> h(4, 1.0), offsets(4, 0.0);
  const std::vector<float> labels{-1.0f, 1.0f, 1.0f, -1.0f};
  const PrimalLinearBinaryTrainer::Problem problem{samples, h, labels, offsets, 1.0, 1.0};
  const std::vector<std::size_t> active{0, 1, 2};
  const PrimalLinearBinaryTrainer primal;

  // The budget is the number of steps allowed. Stopping after one or two tells conjugate gradients
  // from steepest descent, and 400 shows that a spare budget does not move the solution once it
  // has converged.
  const struct {
    std::size_t budget;
    double w0, w1, b;
    bool converged;
  } cases[] = {
      {1, 1.0 / 3, 1.0 / 6, 1.0 / 6, false},
      {2, 2.0 / 9, 4.0 / 9, 4.0 / 9, false},
      {3, 1.0 / 5, 3.0 / 5, 2.0 / 5, true},
      {400, 1.0 / 5, 3.0 / 5, 2.0 / 5, true},
  };
  for (const auto& c : cases) {
    std::vector<double> solution;
    double solutionBias = 0.0;
    EXPECT_EQ(
        primal.solveLS(problem, active, {0.0, 0.0}, 0.0, c.budget, 0.0005, solution, solutionBias),
        c.converged)
        << c.budget;
    EXPECT_THAT(solution, ElementsAre(DoubleNear(c.w0, 1e-6), DoubleNear(c.w1, 1e-6))) << c.budget;
    EXPECT_NEAR(solutionBias, c.b, 1e-6) << c.budget;
  }

  // No budget: no step, and the start point is handed back.
  std::vector<double> solution{9.0, 9.0};
  // The 9s are there to be overwritten: they would remain if the solver returned early without
  // filling its outputs.
  double solutionBias = 9.0;
  EXPECT_FALSE(
      primal.solveLS(problem, active, {0.5, -0.25}, 0.75, 0, 0.0005, solution, solutionBias));
  EXPECT_THAT(solution, ElementsAre(0.5, -0.25));
  EXPECT_EQ(solutionBias, 0.75);
}

TEST(TrainersTest, PrimalScalesPositivesByTheCostRatio) {
  // Costs (4, 1): the positive sample's loss weighs four times, so the fit leans to it.
  const TwoPoints data;
  PrimalLinearBinaryTrainer primal;
  const BinaryModel even = primal.train(data.features, data.labels, {1.0f, 1.0f}, {});
  const BinaryModel leaning = primal.train(data.features, data.labels, {4.0f, 1.0f}, {});
  // Compares the score of the positive sample x = 2, which is 2w minus the threshold. Higher costs
  // for positives must push it up.
  EXPECT_GT(-leaning.getThreshold() + 2 * weightOf(leaning),
            -even.getThreshold() + 2 * weightOf(even));
  EXPECT_EQ(leaning.getCosts(), std::make_pair(4.0f, 1.0f));
}

void countClass(const MultiTrainer&, MultiTrainer::EventType event, long value);
// Global because the listener is a plain function and has no other place to keep the class indexes
// it is told.
std::vector<long> g_trained;
void countClass(const MultiTrainer&, MultiTrainer::EventType event, long value) {
  if (event == MultiTrainer::CLASS_TRAINED) g_trained.push_back(value);
}

TEST(TrainersTest, EachTrainerSeparatesThreeClassesOneAgainstTheRest) {
  const ThreeClasses data;
  auto l2d = std::make_unique<L2DLinearBinaryTrainer>();
  l2d->setRandomSeed(7);
  std::vector<std::unique_ptr<BinaryTrainer>> trainers;
  trainers.push_back(std::move(l2d));
  trainers.push_back(std::make_unique<MEDLinearBinaryTrainer>());
  trainers.push_back(std::make_unique<PrimalLinearBinaryTrainer>());
  trainers.push_back(std::make_unique<SMOLinearBinaryTrainer>());
  for (const auto& trainer : trainers) {
    LinearMultiTrainer multi(*trainer);
    multi.addListener(countClass);
    // Added twice on purpose: each class must still be reported once, so a listener that is
    // already there is not added again.
    multi.addListener(countClass);
    // The list is shared by all four rounds and has to start empty in each.
    g_trained.clear();
    const MultiModel model = multi.train(data.features, data.labels, data.costs, {});
    EXPECT_THAT(g_trained, ElementsAre(0, 1, 2));
    EXPECT_TRUE(model.getName().empty());
    ASSERT_EQ(model.getBinaryModels().size(), 3u);
    EXPECT_EQ(multi.getAlphas().size(), data.features.size());

    const LinearMultiClassifier classifier(model);
    for (std::size_t k = 0; k < data.features.size(); ++k) {
      const std::vector<float> scores = classifier.classify(data.features[k]);
      // The position of the highest score is the predicted class.
      EXPECT_EQ(std::max_element(scores.begin(), scores.end()) - scores.begin(),
                static_cast<long>(data.classes[k]));
    }
  }
}

TEST(TrainersTest, MultiTrainerRefusesMismatchedTables) {
  const ThreeClasses data;
  SMOLinearBinaryTrainer smo;
  LinearMultiTrainer multi(smo);
  EXPECT_THAT(failureOf([&] { multi.train({}, data.labels, data.costs, {}); }),
              HasSubstr("[01003]"));
  EXPECT_THAT(failureOf([&] { multi.train(data.features, {data.labels[0]}, data.costs, {}); }),
              HasSubstr("[01005]"));
  // One pair of costs for three classes.
  EXPECT_THAT(failureOf([&] {
                multi.train(data.features, data.labels, {{1.0f, 1.0f}}, {});
              }),
              HasSubstr("[01002]"));
  // Only the last row is short, so a check of the first row alone would miss it.
  auto shortRow = data.labels;
  shortRow.back().pop_back();
  EXPECT_THAT(failureOf([&] { multi.train(data.features, shortRow, data.costs, {}); }),
              HasSubstr("[01005]"));
  // No refused call may leave alphas behind.
  EXPECT_TRUE(multi.getAlphas().empty());
}

}  // namespace
}  // namespace tavex::vel::classification::svm
