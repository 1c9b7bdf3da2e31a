// The rule that chains words into reading lines, and the shapes in which lines are handed around.
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "vel/document/document.h"

namespace tavex::vel::document {

// A word's horizontal centre and its position in the document's element list.
using LineEntry = std::pair<float, std::size_t>;
using Line = std::vector<LineEntry>;

// Words in groups (lines, segments, paragraphs, ...), each word as a pointer, position or id.
template <typename Word>
using Groups = std::vector<std::vector<Word>>;

// Lines from the top, each from the left; entries refer to positions in `rectangles`. A line goes
// on while each word's centre is no lower than the bottom of the word before it, so it may slope.
std::vector<Line> chainLines(std::span<const Rectangle> rectangles);

// The lines of all pages, in page order.
std::vector<Line> getLineElementIndices(const Document& document);

// Each element's rectangle with the pages stacked one below the other.
std::vector<Rectangle> stackedRectangles(const Document& document, bool normalized);

// Makes a group of words visible: adds the element at each position as a field labelled `number`.
void addAsFields(Document& document, std::span<const int> positions, std::size_t number);

// The same groups with every word passed through `convert`.
template <typename Word, typename Convert>
auto convertWords(const Groups<Word>& groups, Convert convert) {
  Groups<std::invoke_result_t<Convert, const Word&>> result(groups.size());
  for (std::size_t group = 0; group < groups.size(); ++group) {
    result[group].reserve(groups[group].size());
    for (const Word& word : groups[group]) result[group].push_back(convert(word));
  }
  return result;
}

inline Groups<std::size_t> positionsOf(const std::vector<Line>& lines) {
  return convertWords(lines, [](const LineEntry& entry) { return entry.second; });
}

// Pointers into `document`, read-only when it is.
auto elementsOf(const std::vector<Line>& lines, auto& document) {
  return convertWords(lines, [&document](const LineEntry& entry) {
    return &document.getElement(static_cast<int>(entry.second));
  });
}

}  // namespace tavex::vel::document
