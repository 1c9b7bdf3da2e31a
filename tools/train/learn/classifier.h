// A classifier of the engine's shape in floating point, which can learn.
//
// Hidden nodes are tanh here, which learns faster; export_layers() restates them as the engine's
// logistic units.
#pragma once

#include <vector>

#include "engine/text/network/arithmetic/network_blob.h"
#include "tools/train/learn/optimiser.h"
#include "tools/train/render/random.h"

namespace train {

// A layer's place in the network and its weights: a row per output, the bias first.
struct Layer {
  eqpx::LayerRecord shape;
  Matrix weights;
};

class Classifier {
 public:
  // `deep` adds the layer of 60 nodes that the character networks have.
  Classifier(int output_count, bool deep, Random& random);

  // Learns from a batch, a row per example. Returns the loss's gradient for the features.
  Matrix learn(const Matrix& features, const Matrix& targets, float rate);

  std::vector<Layer> export_layers() const;

 private:
  void add_layer(int in_start, int group_count, int group_length, int out_count, Random& random);
  void run_forward(const Matrix& features);

  struct Stage : Layer {
    Optimiser optimiser;
    Matrix inputs;  // Of the last batch, after a column of ones.
  };
  std::vector<Stage> stages_;
  int node_count_;
  Matrix nodes_;
};

}  // namespace train
