/*
 * Runs the two kinds of training. For the filters, each round deals one batch per course, sends it
 * through float copies of the filters into that course's own classifier, and sums the gradients
 * that come back into one step on the shared filters. For a classifier, the filters are fixed and
 * the engine's own integer code computes the features, so it learns from the values it will meet
 * in use.
 */
#include "tools/train/learn/training.h"

#include <numbers>

#include "tools/train/learn/example_pool.h"

namespace train {
namespace {

using eqpx::kFilterCount;
using eqpx::kPatchCells;
using eqpx::kPatchSide;

constexpr int kFreeFilters = kFilterCount / 2;  // The others are these, turned.
constexpr double kFilterMillions = 9;
constexpr float kFilterLength = 5;  // Gives features of about unit size.
// From cells times taps to features, as the engine's shifts do it.
constexpr float kFeatureScale = 1.0f / (256 * 16);

// The added one means that even a tiny effort trains on one batch. A million examples make 1954.
int count_batches(double millions) { return static_cast<int>(millions * 1e6 / kBatchSize) + 1; }

// Each row scaled to `length`.
Matrix with_row_length(const Matrix& rows, float length) {
  const Eigen::ArrayXf norms = exact_sqrt(rows.rowwise().squaredNorm().array());
  return (rows.array().colwise() / norms).matrix() * length;
}

// Odd and even Gabor filters at 0 and 45 degrees, in two scales.
Matrix gabor_filters() {
  Matrix filters(kFreeFilters, kPatchCells);
  for (int f = 0; f < kFreeFilters; ++f) {
    const double angle = f % 2 * std::numbers::pi / 4;
    const double wavelength = f < kFreeFilters / 2 ? 16 : 7;
    for (int tap = 0; tap < kPatchCells; ++tap) {
      const double x = tap % kPatchSide - (kPatchSide - 1) / 2.0;
      const double y = tap / kPatchSide - (kPatchSide - 1) / 2.0;
      const double phase =
          2 * std::numbers::pi * (x * std::cos(angle) + y * std::sin(angle)) / wavelength;
      filters(f, tap) = std::exp(-(x * x + y * y) / 24) *
                        (eqpx::kHalfTurnSigns[f] < 0 ? std::sin(phase) : std::cos(phase));
    }
  }
  return filters;
}

// Makes each row exactly odd or even under a half turn, as rotate_feature_map presumes.
Matrix symmetrise(const Matrix& filters) {
  Matrix symmetric = filters;
  for (int f = 0; f < kFreeFilters; ++f) {
    // Reversing a row of taps is a half turn of the patch. For opposite taps 0.6 and 0.2, a
    // positive sign gives 0.4 and 0.4, and a negative one gives 0.2 and -0.2.
    symmetric.row(f) = (filters.row(f) + eqpx::kHalfTurnSigns[f] * filters.row(f).reverse()) / 2;
  }
  return symmetric;
}

// The tap of a filter that a quarter turn clockwise brings to `tap`.
int tap_before_turn(int tap) {
  // The top left tap, 0, comes from the bottom left one, at (kPatchSide - 1) * kPatchSide.
  return (kPatchSide - 1 - tap % kPatchSide) * kPatchSide + tap / kPatchSide;
}

Matrix with_turned_filters(const Matrix& free) {
  Matrix all(kFilterCount, kPatchCells);
  for (int tap = 0; tap < kPatchCells; ++tap) {
    // Stacks the free filters over their turned copies, so filter f + kFreeFilters is filter f
    // turned.
    all.col(tap) << free.col(tap), free.col(tap_before_turn(tap));
  }
  return all;
}

// The reverse of with_turned_filters: each turned tap's gradient goes back to the free tap it was
// copied from. Symmetrising then drops the part that would break a filter's parity.
Matrix gather_free_gradient(const Matrix& all) {
  Matrix free = all.topRows(kFreeFilters);
  for (int tap = 0; tap < kPatchCells; ++tap) {
    free.col(tap_before_turn(tap)) += all.col(tap).tail(kFreeFilters);
  }
  return symmetrise(free);
}

// A column per grid.
Matrix cut_patches(const Batch& batch, int position) {
  Matrix patches(kPatchCells, kBatchSize);
  for (int i = 0; i < kBatchSize; ++i) {
    const auto patch = eqpx::cut_patch(batch.grids[i], position);
    patches.col(i) = Eigen::Vector<int16_t, kPatchCells>::Map(patch.data()).cast<float>();
  }
  return patches * kFeatureScale;
}

// Teaches `classifier` one batch, and returns the gradient for the filters.
Matrix learn_through_filters(const Batch& batch, const Matrix& filters, float rate,
                             Classifier& classifier) {
  std::array<Matrix, eqpx::kPatchCount> patches;
  Matrix features(kBatchSize, eqpx::kFeatureCount);
  for (int p = 0; p < eqpx::kPatchCount; ++p) {
    patches[p] = cut_patches(batch, p);
    features.middleCols(p * kFilterCount, kFilterCount) = (filters * patches[p]).transpose();
  }
  const Matrix blame = classifier.learn(features, batch.targets, rate);
  Matrix gradient = Matrix::Zero(kFilterCount, kPatchCells);
  for (int p = 0; p < eqpx::kPatchCount; ++p) {
    // Features are filters times patches, so by the chain rule each patch position contributes its
    // blame times its cells. The same filters serve all positions, hence the sum.
    gradient += (patches[p] * blame.middleCols(p * kFilterCount, kFilterCount)).transpose();
  }
  return gradient;
}

Matrix compute_batch_features(const Batch& batch, const eqpx::char_network_type& filters) {
  Matrix features(eqpx::kFeatureCount, kBatchSize);
  for (int i = 0; i < kBatchSize; ++i) {
    const eqpx::FeatureMap map = eqpx::compute_features(filters, batch.grids[i]);
    features.col(i) = Eigen::Vector<int16_t, eqpx::kFeatureCount>::Map(map.data()).cast<float>();
  }
  // Brings the engine's fixed-point integers back to floats on the scale that the layers' input
  // shift records.
  return features.transpose() / (1 << eqpx::kFeatureFractionBits);
}

Classifier make_classifier(const Course& course) {
  // Starting weights come from a generator of their own, so they don't depend on how many examples
  // were rendered before.
  Random random(course.random_name());
  return Classifier(course.alphabet.size(), course.slot >= 0, random);
}

}  // namespace

Blob train_filters(const std::vector<const Course*>& courses, const FontLibrary& fonts,
                   double effort) {
  std::vector<ExamplePool> pools;
  std::vector<Classifier> classifiers;
  for (const Course* course : courses) {
    pools.emplace_back(*course, fonts);
    classifiers.push_back(make_classifier(*course));
  }
  Matrix free = with_row_length(gabor_filters(), kFilterLength);
  Optimiser optimiser(kFreeFilters, kPatchCells);
  // The examples are shared among the courses, so there must be at least one. Five courses at
  // effort 1 give 3516 rounds.
  const int rounds = count_batches(kFilterMillions * effort / courses.size());
  for (int round = 0; round < rounds; ++round) {
    // Taking the middle of each round keeps the rate above zero in the first and last.
    const float rate = learning_rate((round + 0.5) / rounds);
    const Matrix filters = with_turned_filters(free);
    Matrix gradient = Matrix::Zero(kFilterCount, kPatchCells);
    for (size_t i = 0; i < courses.size(); ++i) {
      gradient += learn_through_filters(pools[i].deal(), filters, rate, classifiers[i]);
    }
    optimiser.step(gather_free_gradient(gradient), rate, free);
    // A step can disturb both parity and length, so both are restored before the filters are used
    // again.
    free = with_row_length(symmetrise(free), kFilterLength);
  }
  // The largest tap is put just under 1 so that it fits the 15 fractional bits of the feature
  // blob. Feature sizes change with it, which is harmless to the classifiers here, as they are
  // dropped.
  for (auto filter : free.rowwise()) filter *= 0.999f / filter.cwiseAbs().maxCoeff();
  return write_feature_blob(with_turned_filters(free));
}

Blob train_classifier(const Course& course, const eqpx::char_network_type& filters,
                      const FontLibrary& fonts, double effort) {
  ExamplePool pool(course, fonts);
  Classifier classifier = make_classifier(course);
  const int batches = count_batches(course.millions * effort);
  for (int i = 0; i < batches; ++i) {
    const Batch batch = pool.deal();
    // The returned gradient is ignored because the filters don't move in this run.
    classifier.learn(compute_batch_features(batch, filters), batch.targets,
                     learning_rate((i + 0.5) / batches));
  }
  return write_classifier_blob(classifier.export_layers(), course.alphabet);
}

}  // namespace train
