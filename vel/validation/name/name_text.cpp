#include "vel/validation/name/name_text.h"

#include <algorithm>

#include "vel/validation/name/name_validation_utilities.h"

namespace tavex::vel::validation::name_text {

using NameValidationUtilities::getIsPrefix;
using NameValidationUtilities::getIsTitle;

bool getIsDelimeter(wchar_t character, size_t level) {
  return level < kDelimiters.size() &&
         kDelimiters.substr(level).find(character) != kDelimiters.npos;
}

std::vector<ParsedWord> parse(std::wstring_view text, size_t level) {
  const std::wstring_view delimiters = kDelimiters.substr(std::min(level, kDelimiters.size()));
  std::vector<ParsedWord> words;
  for (size_t start = text.find_first_not_of(delimiters); start != std::wstring_view::npos;) {
    const size_t end = text.find_first_of(delimiters, start);
    words.push_back({start, std::wstring(text.substr(start, end - start))});
    start = text.find_first_not_of(delimiters, end);
  }
  return words;
}

std::wstring removeLeadingText(std::wstring text) {
  for (std::wstring_view caption : {L":", L"NAME:", L"Name:", L"NAME :", L"Name :"}) {
    if (!text.starts_with(caption)) continue;
    text.erase(0, caption.size());
    if (text.size() > 1 && text.front() == L' ') text.erase(0, 1);
    break;
  }
  return text;
}

std::wstring removeTitles(std::wstring text, bool isLatinAmerica) {
  const std::vector<ParsedWord> words = parse(text, 0);
  if (!words.empty() && getIsTitle(words.front().word, isLatinAmerica)) {
    text.erase(words.front().start, words.front().word.size());
  }
  return text;
}

std::wstring joinPrefixes(const std::wstring& text) {
  std::vector<ParsedWord> words = parse(text, 0);
  // Particles at the end of a name have no word to bind to.
  while (!words.empty() && getIsPrefix(words.back().word)) words.pop_back();

  std::wstring joined;
  size_t copied = 0;
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    if (!getIsPrefix(words[i].word)) continue;
    joined.append(text, copied, words[i].end() - copied) += JOIN_CHAR;
    copied = words[i + 1].start;
  }
  return joined.append(text, copied);
}

std::wstring unjoin(std::wstring text) {
  std::ranges::replace(text, JOIN_CHAR, L' ');
  return text;
}

std::wstring removeDelimiters(std::wstring text) {
  std::erase_if(text, [](wchar_t c) { return c != L' ' && getIsDelimeter(c, 0); });
  return text;
}

}  // namespace tavex::vel::validation::name_text
