/*
 * Reads a page value as a flag, a number or a text. The number readings take a numeric value
 * directly and send a text to the leading-number parsers, which skip blanks, take a sign and stop
 * at the first character that does not fit; 32-bit results then pass through the saturating casts.
 * Descriptions walk the value recursively and append to one string. Both the depth check and the
 * descriptions count levels against kMaxNesting, starting from 0 at the outermost value, so they
 * agree on where a value is too deep.
 */
#include "webshellplugin/platform/coercions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace webshell::platform {

namespace {

// A fixed list rather than std::isspace, whose answer depends on the locale and which is undefined
// for negative char values.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view skipBlanks(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && isBlank(text[start])) ++start;
  return text.substr(start);
}

// The leading number of a text, as strtod reads it but without the locale's decimal mark.
double leadingDouble(std::string_view text) {
  text = skipBlanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Nothing was read, so a text without a leading number, such as "abc", gives 0.
  if (end == text.data()) return 0;
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value alone then; the platform answers the limit.
    std::string_view digits(text.data(), static_cast<std::size_t>(end - text.data()));
    const bool tiny =
        digits.find("e-") != std::string_view::npos || digits.find("E-") != std::string_view::npos;
    number = tiny ? 0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -number : number;
}

std::int64_t leadingInteger(std::string_view text) {
  text = skipBlanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max();
  std::int64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    // Tested before multiplying, since signed overflow is undefined. With 922337203685477580 read
    // so far, a next digit 7 still fits and gives the maximum exactly, while an 8 saturates. For a
    // negative text that answer is the minimum, which is also the right value of
    // "-9223372036854775808".
    if (number > (kLimit - digit) / 10)
      return negative ? std::numeric_limits<std::int64_t>::min() : kLimit;
    number = number * 10 + digit;
  }
  return negative ? -number : number;
}

}  // namespace

bool boolValueOfText(std::string_view text) {
  text = skipBlanks(text);
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  while (!text.empty() && text[0] == '0') text.remove_prefix(1);
  if (text.empty()) return false;
  const char c = text[0];
  // Only the first character left decides: "007" and "Yes" are true, while "0.5" is false because
  // a point follows the zero.
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

bool boolValue(const host::Value& value) {
  if (value.isNumber()) return value.number() != 0;
  if (const std::string* text = value.asString()) return boolValueOfText(*text);
  return false;
}

std::int32_t saturatingInt32(double number) {
  // NaN must be caught first: it fails both range tests below, and casting it to an integer is
  // undefined.
  if (std::isnan(number)) return 0;
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  // Both limits are exact as doubles, so what gets past these two tests can be cast: 2147483647.5
  // gives 2147483647 and -2.9 gives -2.
  if (number >= kMax) return std::numeric_limits<std::int32_t>::max();
  if (number <= kMin) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(number);
}

std::int32_t saturatingInt32(std::int64_t number) {
  if (number > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (number < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(number);
}

std::int64_t longLongValue(const host::Value& value) {
  // Integers are taken as they are, because a double cannot hold every integer beyond 2^53.
  if (const std::int64_t* integer = value.asInteger()) return *integer;
  if (value.isNumber()) {
    const double number = value.number();
    if (std::isnan(number)) return 0;
    // The bound lies a little below 2^63, about 9.223e18, which keeps the cast below in range;
    // doubles from 9.2e18 up read as the maximum.
    if (number >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (number <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(number);
  }
  if (const std::string* text = value.asString()) return leadingInteger(*text);
  return 0;
}

std::int32_t intValue(const host::Value& value) {
  // Numbers not held as integers saturate straight from the double. Integers and texts go through
  // 64 bits first, so the text "3000000000" gives 2147483647 instead of wrapping.
  if (value.isNumber() && !value.asInteger()) return saturatingInt32(value.number());
  return saturatingInt32(longLongValue(value));
}

double doubleValue(const host::Value& value) {
  if (value.isNumber()) return value.number();
  if (const std::string* text = value.asString()) return leadingDouble(*text);
  return 0;
}

float floatValue(const host::Value& value) { return static_cast<float>(doubleValue(value)); }

std::string fixedText(double number) {
  if (std::isnan(number)) return "nan";
  if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
  // Room for the largest double, which has 309 digits before the point, with a sign, the point and
  // six decimals: 317 characters.
  char text[400];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, number, std::chars_format::fixed, 6);
  return error == std::errc{} ? std::string(text, end) : std::string();
}

std::string shortestText(double number) {
  if (std::isnan(number)) return "nan";
  if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
  char text[64];
  // Without a format, to_chars picks the shorter of plain and exponent notation, so 1e22 comes out
  // as "1e+22".
  const auto [end, error] = std::to_chars(text, text + sizeof text, number);
  return error == std::errc{} ? std::string(text, end) : std::string();
}

bool nestsTooDeep(const host::Value& value) {
  // Holds pointers into the value itself, which must stay unchanged during the walk. The stack
  // lives on the heap, so a hostile depth costs memory but no call frames.
  std::vector<std::pair<const host::Value*, int>> pending{{&value, 0}};
  while (!pending.empty()) {
    // Copied, not bound by reference, since the entry is popped at once.
    const auto [next, depth] = pending.back();
    pending.pop_back();
    const bool container = next->isArray() || next->isDictionary();
    // The outermost container has depth 0, so 512 nested containers pass and the 513th is refused.
    // A plain value at depth 512 is still accepted.
    if (container && depth == kMaxNesting) return true;
    if (const host::Array* array = next->asArray()) {
      for (const host::Value& element : *array) pending.emplace_back(&element, depth + 1);
    } else if (const host::Dictionary* dictionary = next->asDictionary()) {
      for (const auto& entry : *dictionary) pending.emplace_back(&entry.second, depth + 1);
    }
  }
  return false;
}

namespace {

// Appends to one text, so that a long text deep in a value is copied once, not once a level.
void describe(const host::Value& value, int depth, std::string& text) {
  switch (value.kind()) {
    case host::Kind::Null:
      text += "<null>";
      return;
    case host::Kind::Bool:
      text += *value.asBool() ? "1" : "0";
      return;
    case host::Kind::Integer:
      text += std::to_string(*value.asInteger());
      return;
    case host::Kind::Float: {
      char digits[32];
      // Cast back to float so that the digits are the shortest for that type: 0.1f reads "0.1",
      // where its value as a double would read "0.10000000149011612".
      const auto [end, error] =
          std::to_chars(digits, digits + sizeof digits, static_cast<float>(value.number()));
      if (error == std::errc{}) text.append(digits, end);
      return;
    }
    case host::Kind::Double:
      text += shortestText(value.number());
      return;
    case host::Kind::String:
      text += *value.asString();
      return;
    case host::Kind::Bytes:
      text += "{length = " + std::to_string(value.asBytes()->size()) + "}";
      return;
    case host::Kind::Array: {
      // Bounds the recursion, so a value that was not checked for depth beforehand can still be
      // described.
      if (depth == kMaxNesting) {
        text += "(...)";
        return;
      }
      // Elements are parted by commas and texts stand unquoted: 1, "x" and true give "(1, x, 1)".
      text += '(';
      bool first = true;
      for (const host::Value& element : *value.asArray()) {
        if (!first) text += ", ";
        first = false;
        describe(element, depth + 1, text);
      }
      text += ')';
      return;
    }
    case host::Kind::Dictionary: {
      if (depth == kMaxNesting) {
        text += "{...}";
        return;
      }
      text += '{';
      // Each entry ends with "; ", the last one too, so a single entry a of 1 gives "{a = 1; }".
      for (const auto& [key, element] : *value.asDictionary()) {
        text += key;
        text += " = ";
        describe(element, depth + 1, text);
        text += "; ";
      }
      text += '}';
      return;
    }
  }
}

}  // namespace

std::string description(const host::Value& value) {
  std::string text;
  describe(value, 0, text);
  return text;
}

}  // namespace webshell::platform
