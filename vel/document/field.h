// One labelled value read from a document, such as a name or a date.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "vel/document/page_item.h"

namespace tavex::vel::document {

class Field : public PageItem {
 public:
  Field() = default;
  // Throws for a negative id or an empty label. The setters check nothing.
  Field(int id, int page_index, const Rectangle& rectangle, std::wstring label, std::wstring value,
        float confidence, float difference);

  bool operator==(const Field&) const = default;

  const std::wstring& getLabel() const { return label_; }
  void setLabel(std::wstring label) { label_ = std::move(label); }

  const std::wstring& getValue() const { return value_; }
  void setValue(std::wstring value) { value_ = std::move(value); }

  float getConfidence() const { return confidence_; }
  void setConfidence(float confidence) { confidence_ = confidence; }

  // How far the value is from the one that it replaced in a merge, from 0 to 1.
  float getDifference() const { return difference_; }
  void setDifference(float difference) { difference_ = difference; }

  // The positions of the elements of `document` that lie within this field.
  std::vector<int> getElements(const Document& document) const;

  void dump(std::ostream& out) const;

 private:
  std::wstring label_;
  std::wstring value_;
  float confidence_ = 1;
  float difference_ = 0;
};

}  // namespace tavex::vel::document
