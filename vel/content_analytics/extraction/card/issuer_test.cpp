// The length and issuer-prefix test of card numbers.

#include <cstdint>
#include <string>

#include "vel/content_analytics/extraction/card/necc_extraction_engine.h"

namespace tavex::vel::content_analytics::extraction {
namespace {

// The decimal value of the first `count` characters, each taken as its low byte.
std::int64_t prefix(const std::wstring& digits, std::size_t count) {
  std::int64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    value = value * 10 + (static_cast<unsigned char>(digits[i] & 0xFF) - '0');
  }
  return value;
}

bool within(std::int64_t value, std::int64_t low, std::int64_t high) {
  return low <= value && value <= high;
}

}  // namespace

bool isPotentialCCNumber(const std::wstring& digits) {
  const std::size_t length = digits.size();
  if (length < 12) return false;
  if (length == 15) return true;
  if (length > 19) return false;
  const std::int64_t p1 = prefix(digits, 1);
  const std::int64_t p2 = prefix(digits, 2);
  const std::int64_t p3 = prefix(digits, 3);
  const std::int64_t p4 = prefix(digits, 4);
  const std::int64_t p6 = prefix(digits, 6);
  const bool l16to19 = length >= 16;
  const bool l16 = length == 16;
  const bool l14 = length == 14;
  return (l16to19 && p2 == 62) || (l14 && (within(p3, 300, 305) || p3 == 309)) ||
         (l14 && (p2 == 36 || p2 == 38 || p2 == 39)) || (l16 && (p2 == 54 || p2 == 55)) ||
         ((l16 || length == 19) &&
          (p2 == 65 || within(p3, 644, 649) || p4 == 6011 || within(p6, 622126, 622925))) ||
         (l16to19 && p3 == 636) || (l16 && within(p3, 637, 639)) ||
         (l16 && within(p4, 3528, 3589)) || (p2 == 50 || within(p2, 56, 69)) ||
         (l16 && (p1 == 4 || p4 == 5019 || within(p2, 51, 55))) ||
         ((length == 13 || l16 || length == 19) && p1 == 4) ||
         (l16 && (within(p6, 506099, 506198) || within(p6, 650002, 650027)));
}

}  // namespace tavex::vel::content_analytics::extraction
