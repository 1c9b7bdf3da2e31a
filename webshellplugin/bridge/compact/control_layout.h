// The older plugin class's own readings of a layout and a colour text. They differ from the
// controls' readers on purpose, and both plugins' pages rely on their own: here a missing layout
// entry reads 0, and a colour is one hexadecimal number of red, green, blue and alpha bytes.
#pragma once

#include <optional>
#include <string_view>

#include "webshellplugin/host/value.h"
#include "webshellplugin/platform/color.h"
#include "webshellplugin/platform/view.h"

namespace webshell::bridge {

struct ControlLayout {
  // "x", "y", "width" and "height" read as single-precision numbers (numbers or numeric texts);
  // a missing entry, or a missing dictionary, gives 0.
  static platform::Rect parseLayout(const host::Dictionary* layout);
  // A layout is used only when it has an area.
  static bool isGiven(const platform::Rect& layout) {
    return layout.width > 0 && layout.height > 0;
  }
};

// The text as one unsigned 32-bit hexadecimal number, after leading blanks and an optional "0x"
// (a "#" does not scan): red in the high byte, then green, blue and alpha, each byte / 256.
// Nothing when no digit scans. Digits past 32 bits saturate; what follows the digits is ignored.
std::optional<platform::Color> colorFromHexString(std::string_view text);

}  // namespace webshell::bridge
