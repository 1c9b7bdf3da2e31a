// The document number of a three-line card that is too long for its field. A filler then stands in
// place of its check digit, and the rest of it and the digit open the optional data.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "vel/mrz/mrz_parser_common.h"
#include "vel/mrz/standard_size.h"

namespace tavex::vel::validation {

struct LongNumber {
  std::wstring text;  // With the filler in it.
  wchar_t checkDigit;
  size_t surplus;  // How many characters more than a number's field it takes up.
};

inline bool isThreeLineCard(const std::vector<std::wstring>& lines) {
  return lines.size() == mrz::kTd1LineCount && lines.front().size() == mrz::kTd1LineLength;
}

inline std::optional<LongNumber> findLongNumber(const std::vector<std::wstring>& lines) {
  constexpr size_t kStart = 5;
  constexpr size_t kMark = 14;
  if (!isThreeLineCard(lines) || lines.front()[kMark] != mrz::kFiller) return std::nullopt;

  const std::wstring& line = lines.front();
  const size_t digit = std::min(line.find(mrz::kFiller, kMark + 1), line.size() - 1) - 1;
  return LongNumber{line.substr(kStart, digit - kStart), line[digit], digit - kMark};
}

}  // namespace tavex::vel::validation
