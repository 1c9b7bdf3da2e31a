// The reading lines of a document, over all pages or page by page.
#pragma once

#include <vector>

#include "vel/document/layout/lines.h"

namespace tavex::vel::document {

// Every operation throws for an element whose page the document lacks.
class LineCreator {
 public:
  // Lines in reading order. The pointers hold while the element list is unchanged.
  Groups<Element*> getLines(Document& document) const;
  Groups<const Element*> getLines(const Document& document) const;
  Groups<std::size_t> getLineIndices(const Document& document) const;

  // Finds the lines and files them by page, for getDocumentLineElementIndex.
  void computePageLineElementIndices(const Document& document);
  // Files the lines of the last computation again, each under the page of its first word.
  void getLineElements(const Document& document);
  // The page's lines as element ids. Throws for a page that the last computation did not have.
  Groups<int> getDocumentLineElementIndex(int page_index) const;

 private:
  Groups<const Element*> lines_;
  std::vector<Groups<int>> page_lines_;
};

}  // namespace tavex::vel::document
