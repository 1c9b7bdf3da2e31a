// Cleans the text of a personal name and splits it into words.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavex::vel::validation::name_text {

// Delimiter level n splits at these characters from position n on: each level at fewer.
inline constexpr std::wstring_view kDelimiters = L"., ";

// Binds words into one until the name has been split.
inline constexpr wchar_t JOIN_CHAR = L'_';

struct ParsedWord {
  size_t end() const { return start + word.size(); }  // Just past the word.

  size_t start = 0;  // In the text that was parsed.
  std::wstring word;
};

// Whether `character` separates words at delimiter `level`. None does from the last level on.
bool getIsDelimeter(wchar_t character, size_t level);

std::vector<ParsedWord> parse(std::wstring_view text, size_t level);

// Without a caption such as "NAME:", and one space after it.
std::wstring removeLeadingText(std::wstring text);

// Without its first word, if that is a title. The delimiters around it stay.
std::wstring removeTitles(std::wstring text, bool isLatinAmerica);

// Binds surname particles to the word that follows them: "JUAN DE_LA_CRUZ".
std::wstring joinPrefixes(const std::wstring& text);
std::wstring unjoin(std::wstring text);

// Without full stops and commas.
std::wstring removeDelimiters(std::wstring text);

}  // namespace tavex::vel::validation::name_text
