/*
 * Builds a small layered network over a single array of nodes, trains it by backpropagation and
 * restates it for export. The features fill the first columns of nodes_, and each stage writes its
 * outputs to the columns after those of the stage before, so stages must run in the order they
 * were added. run_forward leaves the nodes and each stage's inputs behind, and learn walks the
 * stages backwards over them.
 */
#include "tools/train/learn/classifier.h"

#include "engine/text/network/char_grid.h"

namespace train {
namespace {

constexpr int kLocalNodes = 20;  // For each patch, and then for each 2 x 2 block of patches.
constexpr int kGlobalNodes = 60;
constexpr int kBlockSide = 2;
constexpr int kLatticeRowNodes = eqpx::kLatticeSide * kLocalNodes;

bool reads_features(const eqpx::LayerRecord& shape) { return shape.in_start < eqpx::kFeatureCount; }

}  // namespace

// Layers are added from the input up: one per patch, one per block, the optional global layer,
// then the outputs. Each add_layer call moves node_count_ on, which is how the next layers find
// their inputs.
Classifier::Classifier(int output_count, bool deep, Random& random)
    : node_count_(eqpx::kFeatureCount) {
  for (int patch = 0; patch < eqpx::kPatchCount; ++patch) {
    add_layer(patch * eqpx::kFilterCount, 1, eqpx::kFilterCount, kLocalNodes, random);
  }
  int start = node_count_;
  for (int row = 0; row < kBlockSide; ++row) {
    for (int column = 0; column < kBlockSide; ++column) {
      // A block reads 40 nodes from one row of patches and 40 from the row below. Block (0, 1)
      // starts 20 nodes in, so it shares a patch with block (0, 0).
      add_layer(eqpx::kFeatureCount + row * kLatticeRowNodes + column * kLocalNodes, kBlockSide,
                kBlockSide * kLocalNodes, kLocalNodes, random);
    }
  }
  if (deep) {
    add_layer(start, 1, node_count_ - start, kGlobalNodes, random);
    start = node_count_ - kGlobalNodes;
  }
  add_layer(start, 1, node_count_ - start, output_count, random);
  // The logistic of -log(n) is 1 / (n + 1), so with 9 outputs each starts near 0.1 instead of 0.5.
  stages_.back().weights.col(0).setConstant(-std::log(output_count));
}

void Classifier::add_layer(int in_start, int group_count, int group_length, int out_count,
                           Random& random) {
  eqpx::LayerRecord shape{.in_start = in_start,
                          .in_count = group_count * group_length,
                          .group_count = group_count,
                          .group_stride = group_count > 1 ? kLatticeRowNodes : group_length,
                          .group_length = group_length,
                          .out_start = node_count_,
                          .out_count = out_count};
  shape.input_shift =
      reads_features(shape) ? eqpx::kFeatureFractionBits : eqpx::kActivationFractionBits;
  Matrix weights(out_count, shape.in_count + 1);
  // The scale shrinks with the number of inputs, to about 0.11 for 80, so that wide layers don't
  // start out saturated.
  for (float& weight : weights.reshaped()) weight = random.normal(1 / std::sqrt(shape.in_count));
  stages_.push_back({{shape, weights}, Optimiser(out_count, shape.in_count + 1)});
  node_count_ += out_count;
}

void Classifier::run_forward(const Matrix& features) {
  nodes_.resize(features.rows(), node_count_);
  nodes_.leftCols(eqpx::kFeatureCount) = features;
  for (Stage& stage : stages_) {
    const eqpx::LayerRecord& shape = stage.shape;
    stage.inputs.resize(features.rows(), shape.in_count + 1);
    stage.inputs.col(0).setOnes();
    for (int group = 0; group < shape.group_count; ++group) {
      stage.inputs.middleCols(1 + group * shape.group_length, shape.group_length) =
          nodes_.middleCols(shape.in_start + group * shape.group_stride, shape.group_length);
    }
    // This is a view into nodes_, so what is assigned here is what later stages read.
    auto outputs = nodes_.middleCols(shape.out_start, shape.out_count);
    outputs.noalias() = stage.inputs * stage.weights.transpose();
    if (&stage == &stages_.back()) {
      // This equals the logistic of the weighted sum.
      outputs = 0.5f + 0.5f * (0.5f * outputs.array()).tanh();
    } else {
      outputs = outputs.array().tanh();
    }
  }
}

Matrix Classifier::learn(const Matrix& features, const Matrix& targets, float rate) {
  run_forward(features);
  // The loss is each output's own cross entropy.
  Matrix blame = Matrix::Zero(nodes_.rows(), node_count_);
  // For a logistic output under cross entropy, the gradient at the weighted sum is just output
  // minus target. That is why the last stage skips the slope below. Dividing by the rows gives the
  // batch mean.
  blame.rightCols(targets.cols()) = (nodes_.rightCols(targets.cols()) - targets) / targets.rows();
  for (auto stage = stages_.rbegin(); stage != stages_.rend(); ++stage) {
    const eqpx::LayerRecord& shape = stage->shape;
    auto delta = blame.middleCols(shape.out_start, shape.out_count);
    if (stage != stages_.rbegin()) {
      // The slope of tanh, written in terms of its output. It must go in before the blame is
      // passed down.
      delta.array() *= 1 - nodes_.middleCols(shape.out_start, shape.out_count).array().square();
    }
    for (int group = 0; group < shape.group_count; ++group) {
      // Blame is added up because overlapping blocks read the same nodes. The bias column is
      // skipped, as no node feeds it.
      blame.middleCols(shape.in_start + group * shape.group_stride, shape.group_length).noalias() +=
          delta * stage->weights.middleCols(1 + group * shape.group_length, shape.group_length);
    }
    // The weights may change only now: the blame above needs those that the forward pass used.
    stage->optimiser.step(delta.transpose() * stage->inputs, rate, stage->weights);
  }
  return blame.leftCols(eqpx::kFeatureCount);
}

std::vector<Layer> Classifier::export_layers() const {
  // tanh(z) = 2 logistic(2z) - 1
  std::vector<Layer> layers(stages_.begin(), stages_.end());
  for (Layer& layer : layers) {
    if (!reads_features(layer.shape)) {
      auto input_weights = layer.weights.rightCols(layer.shape.in_count);
      // An input y = 2a - 1 turns w * y into 2w * a - w, so the bias loses the sum of the weights
      // before they double. With bias 0.1 and weight 0.5 the result is -0.4 and 1; for a = 0.75
      // both forms give 0.35.
      layer.weights.col(0) -= input_weights.rowwise().sum();
      input_weights *= 2;
    }
    if (&layer != &layers.back()) layer.weights *= 2;
  }
  return layers;
}

}  // namespace train
