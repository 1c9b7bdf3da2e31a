#include "vel/document/element.h"

#include <stdexcept>

#include "vel/document/document.h"
#include "vel/document/errors.h"

namespace tavex::vel::document {

Element::Element(int id, int page_index, const Rectangle& rectangle, std::wstring token)
    : PageItem(id, page_index, rectangle), token_(std::move(token)) {
  if (!rectangle.isUpright()) throw std::runtime_error(errors::kInvalidRectangle);
}

int Element::getFieldIndex(const Document* document) const {
  if (document == nullptr) throw std::runtime_error(errors::kInvalidDocument);
  const std::vector<Field>& fields = document->getFields();
  for (int position = 0; position < std::ssize(fields); ++position) {
    if (fields[position].holds(*this)) return position;
  }
  return -1;
}

}  // namespace tavex::vel::document
