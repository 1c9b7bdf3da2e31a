// The platform's readings of a page value as a flag, a number or a text, free of any locale.
//
// Numbers read as themselves; texts by their leading characters, as the platform's string
// readers do ("12abc" is 12, " 2.5e1x" is 25, "abc" is 0). Every other kind reads as 0, false or
// the empty text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "webshellplugin/host/value.h"

namespace webshell::platform {

// A non-zero number; or a text that begins, after blanks, an optional sign and leading zeros,
// with Y, y, T, t or a digit 1 to 9.
bool boolValue(const host::Value& value);
bool boolValueOfText(std::string_view text);

// The leading integer of a text, or a number cut toward zero; saturated to 32 bits.
std::int32_t intValue(const host::Value& value);
std::int64_t longLongValue(const host::Value& value);
double doubleValue(const host::Value& value);
float floatValue(const host::Value& value);

// Cuts toward zero and saturates at the ends of the 32-bit range; NaN gives 0.
std::int32_t saturatingInt32(double number);
std::int32_t saturatingInt32(std::int64_t number);

// How deeply containers in a page value may nest: far past what any page sends. The plugin
// refuses deeper values at its door, and descriptions are cut there.
inline constexpr int kMaxNesting = 512;
// Whether containers nest more than kMaxNesting deep in the value; walks without recursing.
bool nestsTooDeep(const host::Value& value);

// The value's description: "1" and "0" for flags, the shortest text of a number, a text as it
// stands; containers and bytes as an outline that no reader parses, cut at kMaxNesting levels.
std::string description(const host::Value& value);

// "%f": six fraction digits.
std::string fixedText(double number);
// The shortest text that reads back as the same double: 0.5 is "0.5", 2 is "2".
std::string shortestText(double number);

}  // namespace webshell::platform
