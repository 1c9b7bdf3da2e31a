// Text joined from several address lines that remembers, for every character, the line it came
// from and its position there, so that whatever is cut out of it leads back to its input line.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tavex::vel::validation {

// The three members stay of equal length: every operation moves a character's provenance, its line
// and its position in that line, along with it. Positions and lengths count characters of `text`.
class CombinedText {
 public:
  static constexpr size_t kToEnd = std::wstring::npos;

  CombinedText() = default;

  // One line, number 0.
  void set(const std::wstring& line);
  // The lines joined by line breaks; a break belongs to the line before it. Leading empty lines
  // leave no trace.
  void set(const std::vector<std::wstring>& lines);

  size_t size() const { return text.size(); }
  bool empty() const { return text.empty(); }

  // From `start` on, at most `length` characters. A start at or past the end gives the whole text.
  CombinedText range(size_t start, size_t length = kToEnd) const;

  // Removes every occurrence.
  void erase(wchar_t character);
  // Remove the trailing or leading characters that occur in `characters`.
  void trimR(const std::wstring& characters);
  void trimL(const std::wstring& characters);
  // The maximal runs of characters that are not in `delimiters`.
  std::vector<CombinedText> tokenize(const std::wstring& delimiters) const;

  // The text before the first character that came from (line, position); empty without one.
  CombinedText until(int line, int position) const;
  // Cut at the first character after the first that came from (line, position); the character
  // before the cut belongs to neither part. Without one, the first part is empty.
  std::pair<CombinedText, CombinedText> split(int line, int position) const;

  // The part must lie within the text. New characters take their provenance spread over that of
  // the part they replace; into an empty part they take that of the character at `start`, or of the
  // last one at the end.
  void replace(size_t start, size_t length, const std::wstring& replacement);
  void replace(const std::wstring& replacement) { replace(0, text.size(), replacement); }

  // Throws std::out_of_range for a length past the end.
  void resize(size_t length);

  // The elements with `separator` between them. A separator continues the provenance of the
  // character before it when the positions run on into the next element, and repeats it otherwise.
  template <typename Iterator>
  static CombinedText join(Iterator first, Iterator last, const std::wstring& separator) {
    CombinedText result;
    for (Iterator element = first; element != last; ++element) {
      if (element != first) result.appendSeparator(separator, element, last);
      result.append(*element);
    }
    return result;
  }

  std::wstring text;
  std::vector<int> lineIndices;
  std::vector<int> charIndices;

 private:
  void push(wchar_t character, int line, int position);
  void append(const CombinedText& other);
  // `next` is the element that follows, and `following` the first character after the separator
  // that any element supplies, if there is one.
  void appendSeparator(const std::wstring& separator, const CombinedText& next,
                       const CombinedText* following);

  template <typename Iterator>
  void appendSeparator(const std::wstring& separator, Iterator next, Iterator last) {
    Iterator following = next;
    while (following != last && following->empty()) ++following;
    appendSeparator(separator, *next, following == last ? nullptr : &*following);
  }
};

}  // namespace tavex::vel::validation
