#include "vel/document/layout/sentence_creator.h"

namespace tavex::vel::document {

bool SentenceCreator::CheckEndPositions(std::wstring_view token) {
  constexpr std::wstring_view kEndMarks = L"!.:;?";
  return !token.empty() && kEndMarks.find(token.back()) != std::wstring_view::npos;
}

Groups<std::size_t> SentenceCreator::ExtractSentences(const Groups<Element*>& lines) const {
  Groups<std::size_t> sentences(1);
  for (const auto& line : lines) {
    for (const Element* word : line) {
      sentences.back().push_back(static_cast<std::size_t>(word->getId()));
      if (CheckEndPositions(word->getToken())) sentences.emplace_back();
    }
  }
  sentences.pop_back();  // The one that no mark has closed.
  return sentences;
}

}  // namespace tavex::vel::document
