#include "vel/document/layout/line_creator.h"

#include <stdexcept>

#include "vel/document/conversions.h"
#include "vel/document/errors.h"

namespace tavex::vel::document {
namespace {

auto& linesOfPage(auto& page_lines, int page_index) {
  if (!isPositionIn(page_index, page_lines)) throw std::runtime_error(errors::kInvalidPageIndex);
  return page_lines[page_index];
}

}  // namespace

Groups<Element*> LineCreator::getLines(Document& document) const {
  return elementsOf(getLineElementIndices(document), document);
}

Groups<const Element*> LineCreator::getLines(const Document& document) const {
  return elementsOf(getLineElementIndices(document), document);
}

Groups<std::size_t> LineCreator::getLineIndices(const Document& document) const {
  return positionsOf(getLineElementIndices(document));
}

void LineCreator::computePageLineElementIndices(const Document& document) {
  page_lines_.clear();
  lines_ = getLines(document);
  getLineElements(document);
}

void LineCreator::getLineElements(const Document& document) {
  page_lines_.assign(document.getNumPages(), {});
  for (const auto& line : lines_) {
    std::vector<int>& ids = linesOfPage(page_lines_, line.front()->getPageIndex()).emplace_back();
    for (const Element* element : line) ids.push_back(element->getId());
  }
}

Groups<int> LineCreator::getDocumentLineElementIndex(int page_index) const {
  return linesOfPage(page_lines_, page_index);
}

}  // namespace tavex::vel::document
