#include "vel/document/field.h"

#include <stdexcept>

#include "vel/document/document.h"
#include "vel/document/errors.h"

namespace tavex::vel::document {

Field::Field(int id, int page_index, const Rectangle& rectangle, std::wstring label,
             std::wstring value, float confidence, float difference)
    : PageItem(id, page_index, rectangle),
      label_(std::move(label)),
      value_(std::move(value)),
      confidence_(confidence),
      difference_(difference) {
  if (id < 0) throw std::runtime_error(errors::kInvalidId);
  if (label_.empty()) throw std::runtime_error(errors::kInvalidLabel);
}

std::vector<int> Field::getElements(const Document& document) const {
  const std::vector<Element>& elements = document.getElements();
  std::vector<int> positions;
  for (int position = 0; position < std::ssize(elements); ++position) {
    if (holds(elements[position])) positions.push_back(position);
  }
  return positions;
}

}  // namespace tavex::vel::document
