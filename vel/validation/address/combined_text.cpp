/*
 * Edits text while carrying two parallel arrays that tell, for each character, its input line and
 * its position there. Additions go through push or append and other changes touch the arrays
 * together with the text, so the lengths stay equal. Cutting by origin compares these numbers
 * rather than current indices, which lets a caller find a token again after replacements have
 * shifted the text. Code that assigns `text` directly must keep its length.
 */
#include "vel/validation/address/combined_text.h"

#include <algorithm>
#include <stdexcept>

namespace tavex::vel::validation {

void CombinedText::push(wchar_t character, int line, int position) {
  text.push_back(character);
  lineIndices.push_back(line);
  charIndices.push_back(position);
}

void CombinedText::append(const CombinedText& other) {
  text += other.text;
  lineIndices.insert(lineIndices.end(), other.lineIndices.begin(), other.lineIndices.end());
  charIndices.insert(charIndices.end(), other.charIndices.begin(), other.charIndices.end());
}

void CombinedText::set(const std::wstring& line) { set(std::vector<std::wstring>{line}); }

void CombinedText::set(const std::vector<std::wstring>& lines) {
  *this = {};
  for (size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i);
    if (!empty()) push(L'\n', line - 1, charIndices.back() + 1);
    for (size_t j = 0; j < lines[i].size(); ++j) push(lines[i][j], line, static_cast<int>(j));
  }
}

CombinedText CombinedText::range(size_t start, size_t length) const {
  if (start >= size()) return *this;
  // Also turns kToEnd into the real remainder, so the iterator sums below stay within the arrays.
  length = std::min(length, size() - start);
  CombinedText part;
  part.text = text.substr(start, length);
  part.lineIndices.assign(lineIndices.begin() + start, lineIndices.begin() + start + length);
  part.charIndices.assign(charIndices.begin() + start, charIndices.begin() + start + length);
  return part;
}

void CombinedText::erase(wchar_t character) {
  // Runs from the back, so an erasure moves only characters that have already been looked at.
  for (size_t i = size(); i-- > 0;) {
    if (text[i] != character) continue;
    text.erase(i, 1);
    lineIndices.erase(lineIndices.begin() + i);
    charIndices.erase(charIndices.begin() + i);
  }
}

void CombinedText::trimR(const std::wstring& characters) {
  size_t end = size();
  while (end > 0 && characters.find(text[end - 1]) != std::wstring::npos) --end;
  resize(end);
}

void CombinedText::trimL(const std::wstring& characters) {
  size_t start = 0;
  while (start < size() && characters.find(text[start]) != std::wstring::npos) ++start;
  if (start > 0) replace(0, start, L"");
}

std::vector<CombinedText> CombinedText::tokenize(const std::wstring& delimiters) const {
  std::vector<CombinedText> tokens;
  bool isOpen = false;
  for (size_t i = 0; i < size(); ++i) {
    if (delimiters.find(text[i]) != std::wstring::npos) {
      isOpen = false;
      continue;
    }
    if (!isOpen) tokens.emplace_back();
    isOpen = true;
    tokens.back().push(text[i], lineIndices[i], charIndices[i]);
  }
  return tokens;
}

CombinedText CombinedText::until(int line, int position) const {
  for (size_t i = 0; i < size(); ++i) {
    // The first match counts, because a longer replacement can give several characters the same
    // origin. A match at index 0 gives an empty text.
    if (lineIndices[i] == line && charIndices[i] == position) return range(0, i);
  }
  return {};
}

std::pair<CombinedText, CombinedText> CombinedText::split(int line, int position) const {
  // Starts at 1 because the first part ends one character before the cut. In "A,B", cutting at the
  // origin of B gives "A" and "B", and the comma is dropped.
  for (size_t i = 1; i < size(); ++i) {
    if (lineIndices[i] == line && charIndices[i] == position) {
      return {range(0, i - 1), range(i)};
    }
  }
  return {{}, *this};
}

void CombinedText::replace(size_t start, size_t length, const std::wstring& replacement) {
  const size_t count = replacement.size();
  // At equal length each new character simply takes over the origin of the one it overwrites.
  if (count == length) {
    text.replace(start, length, replacement);
    return;
  }
  std::vector<int> lines(count), positions(count);
  if (count > 0 && !empty()) {
    // Four characters replaced by eight give a step of 0.5, so the sources are start + 0, 0, 1, 1,
    // 2, 2, 3, 3. An insertion has step 0 and repeats one source; the bound by size() - 1 serves
    // insertion at the end.
    const double step = length == 0 ? 0.0 : static_cast<double>(length) / count;
    for (size_t k = 0; k < count; ++k) {
      const size_t source =
          std::min(start + static_cast<size_t>(static_cast<double>(k) * step), size() - 1);
      lines[k] = lineIndices[source];
      positions[k] = charIndices[source];
    }
  }
  // Must follow the loop above, whose size() has to be that of the old text.
  text.replace(start, length, replacement);
  lineIndices.erase(lineIndices.begin() + start, lineIndices.begin() + start + length);
  lineIndices.insert(lineIndices.begin() + start, lines.begin(), lines.end());
  charIndices.erase(charIndices.begin() + start, charIndices.begin() + start + length);
  charIndices.insert(charIndices.begin() + start, positions.begin(), positions.end());
}

void CombinedText::resize(size_t length) {
  if (length > size()) throw std::out_of_range("CombinedText::resize past the end");
  text.resize(length);
  lineIndices.resize(length);
  charIndices.resize(length);
}

void CombinedText::appendSeparator(const std::wstring& separator, const CombinedText& next,
                                   const CombinedText* following) {
  int line = 0, position = 0, step = 0;
  if (!empty()) {
    line = lineIndices.back();
    position = charIndices.back();
    const bool runsOn =
        !next.empty() && position + static_cast<int>(separator.size()) == next.charIndices.front();
    if (runsOn) step = 1;
    position += step;
  } else if (following != nullptr) {
    line = following->lineIndices.front();
    position = following->charIndices.front();
  }
  for (wchar_t character : separator) {
    push(character, line, position);
    position += step;
  }
}

}  // namespace tavex::vel::validation
