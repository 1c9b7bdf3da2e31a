// A named list of two-class models, one per class: the position of a model is its class index.
#pragma once

#include <string>
#include <vector>

#include "vel/classification/svm/binary_model.h"

namespace tavex::vel::classification::svm {

// Owns its name and its two-class models by value, so a copy duplicates both. The non-const
// getters return references into the object, which lets the reader fill it in place. Emptiness is
// judged by the models alone, whatever the name.
class MultiModel {
 public:
  MultiModel() = default;
  // Declaring the destructor suppresses the implicit moves, and declaring moves deletes the
  // implicit copies, so all of them are spelled out.
  virtual ~MultiModel() = default;
  MultiModel(const MultiModel&) = default;
  MultiModel& operator=(const MultiModel&) = default;
  MultiModel(MultiModel&&) = default;
  MultiModel& operator=(MultiModel&&) = default;

  void setName(const std::string& name) { m_name = name; }
  const std::string& getName() const { return m_name; }
  std::string& getName() { return m_name; }

  void setBinaryModels(const std::vector<BinaryModel>& models) { m_binaryModels = models; }
  const std::vector<BinaryModel>& getBinaryModels() const { return m_binaryModels; }
  std::vector<BinaryModel>& getBinaryModels() { return m_binaryModels; }

  void clear() {
    m_name.clear();
    m_binaryModels.clear();
  }
  bool isEmpty() const { return m_binaryModels.empty(); }

 private:
  std::string m_name;
  std::vector<BinaryModel> m_binaryModels;
};

}  // namespace tavex::vel::classification::svm
