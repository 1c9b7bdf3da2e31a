// Splits the words of a document into sentences at terminal punctuation.
#pragma once

#include <string_view>

#include "vel/document/layout/lines.h"

namespace tavex::vel::document {

class SentenceCreator {
 public:
  // Whether the token ends with one of ! . : ; ?
  static bool CheckEndPositions(std::wstring_view token);

  // Sentences as element ids. They run over line ends; words after the last mark form none.
  Groups<std::size_t> ExtractSentences(const Groups<Element*>& lines) const;
};

}  // namespace tavex::vel::document
