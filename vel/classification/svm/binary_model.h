// The models of the linear SVM library: one two-class model, as the trainers produce it.
//
// Every feature vector is a sparse `FeatureVector` with a declared size (the dimension) and
// entries in ascending index order; absent entries count 0. The decision value of a sample x is
// w.x - threshold, where w is the sum of alpha times vector over the support vectors.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <boost/numeric/ublas/vector_sparse.hpp>

#include "jnx/utilities/xml.h"

namespace tavex::vel::classification::svm {

using FeatureVector = jnx::utilities::FeatureVector;
using SupportVector = std::pair<float, FeatureVector>;  // (alpha, with the label's sign; vector)

enum KernelType {
  UNKNOWN = 0,
  LINEAR = 1,
  POLYNOMIAL = 2,
  RBF = 3,
  SIGMOID = 4,
  GEN_POLYNOMIAL = 5
};

class BinaryModel {
 public:
  BinaryModel() = default;
  virtual ~BinaryModel() = default;
  BinaryModel(const BinaryModel&) = default;
  BinaryModel& operator=(const BinaryModel&) = default;
  BinaryModel(BinaryModel&&) = default;
  BinaryModel& operator=(BinaryModel&&) = default;

  void setName(const std::string& name) { m_name = name; }
  const std::string& getName() const { return m_name; }
  std::string& getName() { return m_name; }

  // Carried through the formats; nothing here applies them.
  void setCalibrationParameters(const std::pair<float, float>& ab) { m_calibration = ab; }
  const std::pair<float, float>& getCalibrationParameters() const { return m_calibration; }
  std::pair<float, float>& getCalibrationParameters() { return m_calibration; }

  // (positive, negative) misclassification costs of training.
  void setCosts(const std::pair<float, float>& costs) { m_costs = costs; }
  const std::pair<float, float>& getCosts() const { return m_costs; }
  std::pair<float, float>& getCosts() { return m_costs; }

  void setKernelType(KernelType type) { m_kernelType = type; }
  KernelType getKernelType() const { return m_kernelType; }

  void setKernelParameters(const std::vector<float>& parameters) {
    m_kernelParameters = parameters;
  }
  const std::vector<float>& getKernelParameters() const { return m_kernelParameters; }
  std::vector<float>& getKernelParameters() { return m_kernelParameters; }

  void setThreshold(float threshold) { m_threshold = threshold; }
  float getThreshold() const { return m_threshold; }

  void setSupportVectors(const std::vector<SupportVector>& vectors) { m_supportVectors = vectors; }
  const std::vector<SupportVector>& getSupportVectors() const { return m_supportVectors; }
  std::vector<SupportVector>& getSupportVectors() { return m_supportVectors; }

  void setPositiveNegative(int positive, int negative) {
    m_positiveNegative = {positive, negative};
  }
  std::pair<int, int> getPositiveNegative() const { return m_positiveNegative; }
  void setPriors(float positive, float negative) { m_priors = {positive, negative}; }
  std::pair<float, float> getPriors() const { return m_priors; }
  void setOriginalCosts(float positive, float negative) { m_originalCosts = {positive, negative}; }
  std::pair<float, float> getOriginalCosts() const { return m_originalCosts; }

  // The dense w, as long as the first support vector's declared size; empty without support
  // vectors. Throws [01010] for a support vector of another declared size.
  std::vector<float> getWeights() const;

  // Back to the defaults, except for the priors and the original costs.
  void clear();

 private:
  std::string m_name;
  std::pair<float, float> m_calibration{0.0f, 0.0f};
  std::pair<float, float> m_costs{0.0f, 0.0f};
  KernelType m_kernelType = UNKNOWN;
  std::vector<float> m_kernelParameters;
  float m_threshold = 0.0f;
  std::vector<SupportVector> m_supportVectors;
  std::pair<int, int> m_positiveNegative{0, 0};
  std::pair<float, float> m_priors{0.5f, 0.5f};
  std::pair<float, float> m_originalCosts{1.0f, 1.0f};
};

}  // namespace tavex::vel::classification::svm
