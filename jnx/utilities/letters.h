// Letter case and character classes by Unicode's rules, whatever the process's locale.
// Use these in place of towupper, iswalpha and their kin, which know only ASCII by default.
#pragma once

#include <string>
#include <string_view>

namespace tavex::jnx::utilities {

// One character for one: a letter without a single counterpart, such as the sharp s, is kept.
wchar_t toUpper(wchar_t character);
wchar_t toLower(wchar_t character);
std::wstring toUpper(std::wstring_view text);
std::wstring toLower(std::wstring_view text);

bool equalsIgnoringCase(std::wstring_view first, std::wstring_view second);

bool isUpper(wchar_t character);
bool isLower(wchar_t character);
// Also the letters of scripts that have no case.
bool isLetter(wchar_t character);
// White space at which a line may break; the no-break spaces are not.
bool isSpace(wchar_t character);

// Only "0" to "9".
constexpr bool isDigit(wchar_t character) { return character >= L'0' && character <= L'9'; }

inline bool isLetterOrDigit(wchar_t character) { return isDigit(character) || isLetter(character); }

}  // namespace tavex::jnx::utilities
