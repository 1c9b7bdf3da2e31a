// A linear two-class SVM with squared hinge loss, trained in the primal by a finite Newton
// method: each step solves a regularised least-squares problem over the samples that violate
// their margin (the active set) by conjugate gradients, then an exact line search follows.
//
// The bias is one more regularised coordinate, whose value for sample i is h_i. Class costs are
// realised by scaling the positive samples. A run can start from given weights, or train the
// difference to a constraining model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/numeric/ublas/vector_sparse.hpp>

#include "vel/classification/svm/binary_trainer.h"
#include "vel/classification/svm/training_set.h"

namespace tavex::vel::classification::svm {

class PrimalLinearBinaryTrainer : public BinaryTrainer {
 public:
  // A vector over the samples that stores the entries of some of them (the active ones), on
  // standard vectors: uBLAS's own arrays want allocator members that C++20 removed.
  using SampleVector = boost::numeric::ublas::compressed_vector<double, 0, std::vector<std::size_t>,
                                                                std::vector<double>>;

  static const float MINIMUM_COST;  // 0.4, read by nothing here

  PrimalLinearBinaryTrainer() = default;

  // Throws [01003], [01005], [01001], then [01015] for preset alphas that are not empty. Both
  // classes need not be present. The model holds w as one support vector of coefficient 1.
  BinaryModel train(const std::vector<FeatureVector>& features, const std::vector<float>& labels,
                    const std::pair<float, float>& costs,
                    const std::vector<float>& presetAlphas) override;
  // As many zeros as there were samples: this trainer has no dual variables.
  std::vector<float> getAlphas() const override { return m_alphas; }

  // Used while they have one entry per dimension; the threshold is stored negated, as a bias.
  void setConstrainingWeights(const std::vector<float>& weights, float threshold);
  void setInitialWeights(const std::vector<float>& weights, float threshold);

  // The quantities of one run over n samples of dimension D.
  struct Problem {
    const FlatSamples& samples;
    const std::vector<double>& biasColumn;  // h
    const std::vector<float>& labels;       // y, scaled and less the offsets
    const std::vector<double>& offsets;     // outputs of the constraining model, or 0
    double lambda;
    double ratio;  // margin divisor of positive samples
  };

  // Multiplies the label, the bias value and the values of every positive sample by `s`.
  static void scaleFeaturesAndLabels(FlatSamples& samples, std::vector<double>& biasColumn,
                                     std::vector<float>& labels, double s);
  // The difference of the class means, counting each sample's entries and its bias; weights
  // below 1% of the largest are dropped. Zeros when a class is missing.
  void initializeWeights(const Problem& problem, std::vector<double>& weights, double& bias) const;
  // Scales the weights and sets the bias so that the outputs fit the labels best.
  void optScaleAndThreshold(const Problem& problem, std::vector<double>& weights,
                            double& bias) const;
  // The dual value of each sample at a solution, and the labels of the dual (label plus offset).
  void getDual(const Problem& problem, const std::vector<double>& weights, double bias,
               std::vector<float>& alphas);
  const std::vector<float>& getDualLabels() const { return m_dualLabels; }

  // Recomputes the outputs and tells whether any sample violates the optimality conditions.
  bool checkOptimality(const Problem& problem, const std::vector<double>& weights, double bias,
                       const std::vector<std::uint64_t>& flags, std::vector<double>& outputs) const;
  // lambda / 2 (b^2 + |w|^2) plus half the squared errors of the samples inside their margin.
  double objFunction(const Problem& problem, const std::vector<double>& weights, double bias) const;

  // The Newton iterations from (weights, bias), which they receive in the end.
  void train(const Problem& problem, bool fineOnly, std::vector<double>& weights, double& bias);

  // Outputs h_i b + w.x_i into both lists, and the active samples (margin below 1) ascending.
  void initializeTrain(const Problem& problem, std::vector<std::size_t>& active,
                       std::vector<std::uint64_t>& flags, const std::vector<double>& weights,
                       double bias, std::vector<double>& outputs,
                       std::vector<double>& trialOutputs) const;
  // Conjugate gradients on the normal equations over the active samples, from (weights, bias).
  // True when the residual fell below epsilon^2 of the active error.
  bool solveLS(const Problem& problem, const std::vector<std::size_t>& active,
               const std::vector<double>& weights, double bias, std::size_t cgIterations,
               double epsilon, std::vector<double>& solution, double& solutionBias) const;
  // The outputs h_j pb + p.x_j of the active samples j, stored even when 0, in a vector over
  // all samples.
  SampleVector linearTrans(const Problem& problem, const std::vector<std::size_t>& active,
                           const std::vector<double>& p, double pb) const;
  // X^T z: adds z_j x_j to r and z_j h_j to rb for every stored entry of z.
  void linearTrans(const Problem& problem, const SampleVector& z, std::vector<double>& r,
                   double& rb) const;
  // The step in [0, 1] towards (trial weights, trial bias) that minimises the objective.
  double lineSearch(const Problem& problem, const std::vector<double>& outputs,
                    const std::vector<double>& trialOutputs,
                    const std::vector<std::uint64_t>& flags, const std::vector<std::size_t>& active,
                    const std::vector<double>& weights, double bias,
                    const std::vector<double>& trialWeights, double trialBias) const;

 private:
  double margin(const Problem& problem, std::size_t i, double output) const;
  void startWeights(const Problem& problem, std::vector<double>& weights, double& bias) const;
  bool violates(const Problem& problem, std::size_t i, double output, bool active) const;

  double m_marginTolerance = 1e-8;
  std::vector<float> m_alphas;
  std::vector<float> m_dualLabels;
  std::vector<float> m_constrainingWeights;
  float m_constrainingBias = 0.0f;
  std::vector<float> m_initialWeights;
  float m_initialBias = 0.0f;
};

}  // namespace tavex::vel::classification::svm
