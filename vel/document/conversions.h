// Narrowing conversions that stay defined for any coordinate or text that a caller stores.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

namespace tavex::vel::document {

// The nearest int.
constexpr int clampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// Truncates toward zero, stopping at the ends of the int range. NaN gives 0.
inline int truncateToInt(float value) {
  constexpr float kBeyondInt = 4e9f;
  if (std::isnan(value)) return 0;
  return clampToInt(static_cast<std::int64_t>(std::clamp(value, -kBeyondInt, kBeyondInt)));
}

// Whether `position` names an entry of `list`.
constexpr bool isPositionIn(int position, const auto& list) {
  return position >= 0 && position < std::ssize(list);
}

// The low eight bits of each character, as dumps and error texts show wide text.
inline std::string lowBytes(std::wstring_view text) {
  std::string bytes(text.size(), '\0');
  std::transform(text.begin(), text.end(), bytes.begin(),
                 [](wchar_t character) { return static_cast<char>(character); });
  return bytes;
}

}  // namespace tavex::vel::document
