// The rules that every reader of machine-readable zones shares: check digits, the repair of
// letters that stand for digits, fillers and country codes. All are pure functions.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavex::vel::mrz {

inline constexpr wchar_t kFiller = L'<';

// Of a field that a check digit vouches for, and of any other.
inline constexpr float kVerifiedConfidence = 0.99f;
inline constexpr float kUnverifiedConfidence = 0.2f;

class MRZParserCommon {
 public:
  static constexpr size_t kCountryCount = 249;

  MRZParserCommon() = delete;

  // The assigned codes of ISO 3166-1: two letters, by English short name, and three letters, in
  // alphabetical order.
  static const std::array<std::wstring, kCountryCount> CountryCodes2;
  static const std::array<std::wstring, kCountryCount> CountryCodes3;
  // The further codes of machine-readable zones: withdrawn and reserved ones, Germany's "D", and
  // those of ICAO 9303 for British nationals, the United Nations, the stateless and refugees.
  static const std::array<std::wstring, 18> CountryCodes3E;

  // The 7-3-1 check digit of ICAO 9303.
  static int CheckDigit(std::wstring_view text);
  // 0 to 9 for a digit, 10 to 35 for a capital, 0 for anything else.
  static int LookupDigitValue(wchar_t character);

  // Turns "I" into "1", "O" and "o" into "0", "S" and "s" into "5".
  static std::wstring correctDigitsOCRError(std::wstring text);

  // Whether the code is in one of the three tables. Takes the code as it is: "D" is valid, "D<<"
  // and "deu" are not.
  static bool checkCountryValid(std::wstring_view code);
};

// `text` without its trailing run of `character`.
std::wstring TrimEnd(std::wstring_view text, wchar_t character);

// `text` with "0" for every "O" and "o".
std::wstring withZerosForOs(std::wstring text);

// The label of the field that holds a whole line: "MRZ1" for line 0.
std::wstring lineLabel(size_t line);

}  // namespace tavex::vel::mrz
