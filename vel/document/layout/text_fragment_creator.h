// Cuts reading lines into fragments, runs of neighbouring words, by spacing or by text length.
#pragma once

#include <vector>

#include "vel/document/layout/line_creator.h"

namespace tavex::vel::document {

// For each line, its fragments as element ids.
using Cut = std::vector<Groups<int>>;

// The creator works on a copy of the last document's elements, whose ids must be their positions;
// an id outside that copy throws. Pages without lines get an empty entry in every result.
class TextFragmentCreator {
 public:
  // For each page, its spacing cuts.
  std::vector<std::vector<Cut>> extractTextFragments(const Document& document, int top_level);
  // For each page, its length cut.
  std::vector<Cut> extractTextFragmentsL(const Document& document, int length);
  // For each page, its length cuts from `shortest` to `longest`.
  std::vector<std::vector<Cut>> extractTextFragmentsL(const Document& document, int shortest,
                                                      int longest);

  // The spacing cuts for the levels 0 to `top_level`: from every word alone up to whole lines,
  // splitting last where two neighbours span the most. Below -1, throws std::length_error.
  std::vector<Cut> ComputeTextFragments(const Groups<int>& lines, int top_level) const;
  // The length cut: from each word on, the shortest run whose tokens have exactly `length`
  // characters, if there is one. Fragments may overlap.
  Cut ComputeTextFragmentsC(const Groups<int>& lines, int length) const;

  // The lines of a page of the last document.
  Groups<int> GetLineElements(int page_index) const {
    return line_creator_.getDocumentLineElementIndex(page_index);
  }

  // Makes a middling spacing cut visible: adds each word as a field labelled with the number of
  // its fragment within the line. Returns true.
  bool test(Document& document);

 private:
  template <typename CutLines>
  auto cutEachPage(const Document& document, CutLines cut_lines);

  LineCreator line_creator_;
  std::vector<Element> elements_;
};

}  // namespace tavex::vel::document
