/*
 * Cleans, splits and joins address text, asks the dictionaries for near matches, and copies or
 * picks out record fields for the country parsers. The text functions return new strings, while
 * filledLines and addressLine lead into the record itself, which must outlive what they return. A
 * look-up ends in closeEntry, asked once or, from nearestEntry, with a growing allowance; an empty
 * optional means that no entry was found. No state is kept between calls.
 */
#include "vel/validation/address/address_helpers.h"

#include <utility>

namespace tavex::vel::validation {
std::wstring upperCased(std::wstring text) {
  for (wchar_t& c : text) {
    // Letters outside a to z, such as ñ, stay as they are, and the length does not change, so
    // positions counted before the call still fit.
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return text;
}

std::wstring trimmed(const std::wstring& text) {
  size_t first = 0, last = text.size();
  while (first < last && isSpace(text[first])) ++first;
  while (last > first && isSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

size_t countDigits(const std::wstring& text) { return std::ranges::count_if(text, isDigit); }

bool isAllDigits(const std::wstring& text) { return std::ranges::all_of(text, isDigit); }

std::vector<std::wstring> splitAtBlanks(const std::wstring& text) {
  // Starting with one open token makes the empty text give one empty token, and "A  B" with two
  // blanks gives "A", "", "B".
  std::vector<std::wstring> tokens(1);
  for (wchar_t c : text) {
    if (isBlankOrTab(c)) {
      tokens.emplace_back();
    } else {
      tokens.back().push_back(c);
    }
  }
  return tokens;
}

std::vector<std::wstring> splitByWhitespace(const std::wstring& text) {
  std::vector<std::wstring> tokens;
  bool isOpen = false;
  for (wchar_t c : text) {
    if (isSpace(c)) {
      isOpen = false;
      continue;
    }
    if (!isOpen) tokens.emplace_back();
    isOpen = true;
    tokens.back().push_back(c);
  }
  return tokens;
}

std::wstring joinNonEmpty(const std::vector<std::wstring>& texts, const std::wstring& separator) {
  std::wstring joined;
  for (const std::wstring& text : texts) {
    if (text.empty()) continue;
    if (!joined.empty()) joined += separator;
    joined += text;
  }
  return joined;
}

std::wstring join(const std::vector<std::wstring>& texts, const std::wstring& separator) {
  std::wstring joined;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) joined += separator;
    joined += texts[i];
  }
  return joined;
}

std::string lowBytes(const std::wstring& text) {
  std::string bytes(text.size(), '\0');
  // Keeps the low eight bits: U+00D1 becomes byte D1, but U+0141 becomes 41, the same byte as "A".
  std::ranges::transform(text, bytes.begin(), [](wchar_t c) { return static_cast<char>(c); });
  return bytes;
}

std::wstring widened(const std::string& bytes) {
  std::wstring text(bytes.size(), L'\0');
  std::ranges::transform(bytes, text.begin(), [](char c) {
    // Without the step through unsigned char, byte D1 would turn negative where char is signed and
    // widen to a wrong character.
    return static_cast<wchar_t>(static_cast<unsigned char>(c));
  });
  return text;
}

std::optional<MatchResult> nearestEntry(const Fast& dictionary, const std::string& key,
                                        int maxErrors) {
  // Every entry lies within this many edits of the key.
  const int farthest = static_cast<int>(std::max(key.size(), dictionary.depth()));
  const int limit = std::min(maxErrors, farthest);
  if (limit < 0) return std::nullopt;
  // With a limit of 5 the allowances tried are 0, 1, 2, 4 and 5; the last step is cut to the limit
  // so that it is not overshot.
  for (int errors = 0;; errors = std::min(limit, errors == 0 ? 1 : 2 * errors)) {
    if (auto entry = closeEntry(dictionary, key, errors)) return entry;
    if (errors >= limit) return std::nullopt;
  }
}

std::optional<MatchResult> closeEntry(const Fast& dictionary, const std::string& key,
                                      int maxErrors) {
  std::vector<MatchResult> results = dictionary.match(key, maxErrors, 1);
  if (results.empty()) return std::nullopt;
  return std::move(results.front());
}

Field copyOf(const Field& line, std::wstring value, float confidence) {
  Field copy = line;
  copy.setValue(std::move(value));
  copy.setConfidence(confidence);
  return copy;
}

std::vector<FilledLine> filledLines(const ValidationAddress& address) {
  std::vector<FilledLine> filled;
  for (size_t i = 0; i < address.lines.size(); ++i) {
    if (!address.lines[i].getValue().empty()) {
      // Points into `address.lines`, so resizing that vector invalidates the result.
      filled.push_back({static_cast<int>(i), &address.lines[i]});
    }
  }
  return filled;
}

void setCountry(ValidationAddress& address, const wchar_t* name, const wchar_t* code,
                float confidence) {
  address.Country = Field(0, 0, {}, L"Country", name, confidence, 0);
  address.CountryShort = Field(0, 0, {}, L"CountryShort", code, confidence, 0);
}

Field& addressLine(ValidationAddress& address, size_t number) {
  Field ValidationAddress::*const kLines[] = {
      &ValidationAddress::AddressLine1, &ValidationAddress::AddressLine2,
      &ValidationAddress::AddressLine3, &ValidationAddress::AddressLine4,
      &ValidationAddress::AddressLine5};
  // `number` counts from 1 and must be 1 to 5; it is not checked.
  return address.*kLines[number - 1];
}

}  // namespace tavex::vel::validation
