// What the country parsers share: copies of input lines, the country fields, the dictionary
// look-ups and the text rules of the parsers, which know only ASCII letters and digits.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "jnx/utilities/letters.h"
#include "vel/database/fuzzy_match/fast.h"
#include "vel/validation/address/validation_address.h"

namespace tavex::vel::validation {

using database::fuzzy_match::Fast;
using database::fuzzy_match::MatchResult;

// Of a part found by a pattern or by its place, and of one that a dictionary confirms.
inline constexpr float kFoundConfidence = 0.1f;
inline constexpr float kConfirmedConfidence = 0.95f;

// Text rules of the classic locale.
using jnx::utilities::isDigit;
inline bool isSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }
inline bool isBlankOrTab(wchar_t c) { return c == L' ' || c == L'\t'; }
std::wstring upperCased(std::wstring text);
std::wstring trimmed(const std::wstring& text);
size_t countDigits(const std::wstring& text);
bool isAllDigits(const std::wstring& text);  // Also for the empty text.

// The runs between single blanks or tabs: two in a row give an empty token.
std::vector<std::wstring> splitAtBlanks(const std::wstring& text);
// The runs of non-white characters; never an empty token.
std::vector<std::wstring> splitByWhitespace(const std::wstring& text);
// The non-empty texts with `separator` between them.
std::wstring joinNonEmpty(const std::vector<std::wstring>& texts, const std::wstring& separator);
std::wstring join(const std::vector<std::wstring>& texts, const std::wstring& separator);

// Dictionary keys, one byte per character, and the way back.
std::string lowBytes(const std::wstring& text);
std::wstring widened(const std::string& bytes);

// length / divisor held between `low` and `high`: the error allowance of a look-up.
inline int errorCap(size_t length, int low, int high, int divisor = 5) {
  return std::clamp(static_cast<int>(length) / divisor, low, high);
}

// The best entry within `maxErrors`. The allowance grows step by step, since a walk within a
// small one is cheap and the best entry is the same once the allowance reaches its distance.
std::optional<MatchResult> nearestEntry(const Fast& dictionary, const std::string& key,
                                        int maxErrors);
// The best entry within `maxErrors`, asked for at once.
std::optional<MatchResult> closeEntry(const Fast& dictionary, const std::string& key,
                                      int maxErrors);

// A copy of `line` (its id, page and rectangle) with a new value and confidence.
Field copyOf(const Field& line, std::wstring value, float confidence);

// A line that holds text, and its place in the record's `lines`.
struct FilledLine {
  int index;
  const Field* field;
  const std::wstring& value() const { return field->getValue(); }
};
std::vector<FilledLine> filledLines(const ValidationAddress& address);

// `Country` and `CountryShort`, which are never written back.
void setCountry(ValidationAddress& address, const wchar_t* name, const wchar_t* code,
                float confidence);

// The street lines of the record, by meaning: AddressLine1 to AddressLine5.
Field& addressLine(ValidationAddress& address, size_t number);

}  // namespace tavex::vel::validation
