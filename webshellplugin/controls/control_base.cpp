#include "webshellplugin/controls/control_base.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::controls {

namespace {

constexpr double kComponentScale = 255.0;
constexpr std::string_view kBlanks = " \t\n\r\v\f";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The characters that a colour string may hold, once in upper case.
bool validateHexString(std::string_view text) {
  if (text.size() != 7 && text.size() != 9) return false;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != 'X' && c != '#') return false;
  }
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Alpha, red, green, blue from the digits after "#"; nothing unless each pair is two hex digits.
std::optional<std::array<int, 4>> readPairs(std::string_view digits) {
  const bool withAlpha = digits.size() == 8;
  std::array<int, 4> parts{255, 0, 0, 0};
  const std::size_t first = withAlpha ? 0 : 1;
  for (std::size_t part = first; part < 4; ++part) {
    const std::size_t at = (part - first) * 2;
    const int high = hexDigit(digits[at]);
    const int low = hexDigit(digits[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    parts[part] = high * 16 + low;
  }
  return parts;
}

}  // namespace

std::optional<platform::Color> ControlBase::colorWithHexString(
    std::string_view text, const host::InvokedCommand& command) const {
  std::string upper(trimmed(text));
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Past the character check, only "#" and 6 or 8 hex digits name a colour: any other string
  // that passes it would leave parts unread.
  std::optional<std::array<int, 4>> parts;
  if (validateHexString(upper) && upper.front() == '#') {
    parts = readPairs(std::string_view(upper).substr(1));
  }
  if (!parts) {
    bridge::sendFailureText(delegate_, kInvalidColor, command.callbackId);
    return std::nullopt;
  }
  const auto component = [](int part) { return static_cast<float>(part) / 255.0f; };
  return platform::Color::rgba(component((*parts)[1]), component((*parts)[2]),
                               component((*parts)[3]), component((*parts)[0]));
}

std::string ControlBase::stringFromColor(const platform::Color& color) {
  if (color == platform::Color::clear()) return "#00000000";
  const std::optional<platform::Rgba> rgba = color.components();
  if (!rgba) return "#FFFFFFFF";
  const auto part = [](double component) {
    return static_cast<unsigned>(static_cast<int>(component * kComponentScale)) & 0xFFu;
  };
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", part(rgba->alpha), part(rgba->red),
                part(rgba->green), part(rgba->blue));
  return text;
}

bool ControlBase::checkForNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && kBlanks.find(text[at]) != std::string_view::npos) ++at;
  std::size_t digits = 0;
  while (at + digits < text.size() && std::isdigit(static_cast<unsigned char>(text[at + digits])))
    ++digits;
  return digits == text.size();
}

bool ControlBase::isCameraAccessible() const {
  return services_.platform().camera().status() != platform::CameraAuthorization::Denied;
}

std::optional<platform::Rect> readLayout(const host::Dictionary& layout) {
  constexpr std::string_view kKeys[] = {"x", "y", "width", "height"};
  std::array<double, 4> values{};
  int numbers = 0, texts = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto entry = layout.find(kKeys[i]);
    if (entry == layout.end()) return std::nullopt;
    const host::Value& value = entry->second;
    if (value.isNumber()) {
      ++numbers;
      values[i] = platform::intValue(value);
    } else if (const std::string* text = value.asString();
               text && ControlBase::checkForNumber(*text)) {
      ++texts;
      values[i] = platform::intValue(value);
    } else {
      return std::nullopt;
    }
  }
  if (numbers != 4 && texts != 4) return std::nullopt;
  return platform::Rect{values[0], values[1], values[2], values[3]};
}

}  // namespace webshell::controls
