#include "webshellplugin/bridge/compact/control_layout.h"

#include <cstdint>
#include <limits>

#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::bridge {

namespace {

double floatEntry(const host::Dictionary& layout, std::string_view key) {
  const host::Value* entry = presentEntry(layout, key);
  return entry ? static_cast<double>(platform::floatValue(*entry)) : 0.0;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

constexpr double kByteScale = 256;  // not 255: the brightest byte stays just below 1

}  // namespace

platform::Rect ControlLayout::parseLayout(const host::Dictionary* layout) {
  if (!layout) return {};
  return {floatEntry(*layout, "x"), floatEntry(*layout, "y"), floatEntry(*layout, "width"),
          floatEntry(*layout, "height")};
}

std::optional<platform::Color> colorFromHexString(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && isBlank(text[at])) ++at;
  // The prefix counts only when a digit follows it; else the "0" is the number.
  if (at + 2 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
      hexDigit(text[at + 2]) >= 0) {
    at += 2;
  }
  std::uint64_t number = 0;
  bool scanned = false;
  for (; at < text.size() && hexDigit(text[at]) >= 0; ++at) {
    scanned = true;
    number = number * 16 + static_cast<std::uint64_t>(hexDigit(text[at]));
    if (number > std::numeric_limits<std::uint32_t>::max())
      number = std::numeric_limits<std::uint32_t>::max();
  }
  if (!scanned) return std::nullopt;
  const auto byte = [&](int shift) {
    return static_cast<double>((number >> shift) & 0xff) / kByteScale;
  };
  return platform::Color::rgba(byte(24), byte(16), byte(8), byte(0));
}

}  // namespace webshell::bridge
