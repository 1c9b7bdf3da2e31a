// Groups reading lines into paragraphs, and a stream of words into list items.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vel/document/layout/lines.h"

namespace tavex::vel::document {

class ParagraphCreator {
 public:
  // Paragraphs as element positions. One starts on each page, at each line that opens with an
  // item marker, and after each gap that is wide by the measure of the document's own line gaps.
  Groups<std::size_t> getParagraphIndices(const Document& document) const;

  // Cuts the words at every item marker, wherever it stands in its line, and returns the items as
  // element ids. Adds the first sentence of each, without its first word, to getSentences().
  Groups<std::size_t> Extract(const Groups<Element*>& lines);
  const Groups<std::size_t>& getSentences() const { return sentences_; }

  // Whether the token marks a list item: a number, one letter or a small Roman numeral up to xxv,
  // perhaps in parentheses and perhaps with a period behind it.
  static bool CheckBeginPositions(std::wstring_view token);
  static std::wstring ToLowCase(std::wstring_view text);

  // Shortens `histogram` to the fewest bins that hold more than `fraction` of its counts, and
  // returns the last bin of the lower of Otsu's two classes; 0 when there is no split.
  static int getOtsuThreshold(std::vector<std::size_t>& histogram, double fraction);

 private:
  Groups<std::size_t> sentences_;
};

}  // namespace tavex::vel::document
