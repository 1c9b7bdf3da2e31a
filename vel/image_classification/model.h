// What the image classifier needs to name its scores: the multi-class model, whose binary model
// c scores class id c, the names of the class ids, and per class a sample of example features.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vel/classification/svm/multi_model.h"

namespace tavex::jnx::image_classification::native {

using vel::classification::svm::FeatureVector;
using vel::classification::svm::MultiModel;

class Model {
 public:
  Model() = default;

  // Replaces the multi-class model; names and saved examples stay.
  void setModel(const MultiModel& model) { m_multiModel = model; }
  const MultiModel& getModel() const { return m_multiModel; }

  std::size_t getNumberOfClasses() const { return m_nameToId.size(); }
  // Throws "Undefined class Id".
  std::wstring getClassName(std::size_t id) const;
  std::optional<std::wstring> findClassName(std::size_t id) const;
  // Throws "Undefined class name".
  std::size_t getClassId(const std::wstring& name) const;
  // The next id, with an empty list of saved examples. Throws "duplicate class name".
  std::size_t addClass(const std::wstring& name);
  // Only the first entry of a repeated name or id counts, as in a stored model.
  void mapClass(const std::wstring& name, std::size_t id);
  const std::map<std::wstring, std::size_t>& getNameToId() const { return m_nameToId; }

  // Keeps for each class a random sample, without repetition, of at most `maximum` of its old
  // and new examples. Label i, truncated to an integer, is the class id of example i; a label
  // that names no class is ignored.
  void updateSavedExamples(const std::vector<FeatureVector>& examples,
                           const std::vector<float>& labels, std::size_t maximum);
  // Throws "illegal class id".
  std::vector<FeatureVector>& getSavedExamples(std::size_t id);

  void clear();

 private:
  MultiModel m_multiModel;
  std::map<std::wstring, std::size_t> m_nameToId;
  std::map<std::size_t, std::wstring> m_idToName;
  std::vector<std::vector<FeatureVector>> m_savedExamples;
};

}  // namespace tavex::jnx::image_classification::native
