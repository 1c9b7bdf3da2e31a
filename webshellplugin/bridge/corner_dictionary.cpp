/*
 * Converts a four-cornered outline to its dictionary form and back. One table pairs each key with
 * the outline's matching member, and both directions walk it, so they agree on the names. The
 * caller picks the number form on the way out, while reading back goes through single precision.
 */
#include "webshellplugin/bridge/corner_dictionary.h"

#include <string_view>

#include "webshellplugin/platform/coercions.h"

namespace webshell::bridge {

namespace {

struct Corner {
  std::string_view key;
  kit::Point kit::tvxQAFTetragon::*point;
};

constexpr Corner kCorners[] = {
    {"TopLeft", &kit::tvxQAFTetragon::topLeft},
    {"TopRight", &kit::tvxQAFTetragon::topRight},
    {"BottomLeft", &kit::tvxQAFTetragon::bottomLeft},
    {"BottomRight", &kit::tvxQAFTetragon::bottomRight},
};

host::Value coordinate(double value, CornerNumbers numbers) {
  switch (numbers) {
    case CornerNumbers::Double:
      return value;
    case CornerNumbers::Single:
      return static_cast<float>(value);
    case CornerNumbers::FixedText:
      // As "%f" text, 12.5 becomes "12.500000".
      return platform::fixedText(value);
  }
  // Reached only with a value outside the enumerators.
  return {};
}

float readCoordinate(const host::Dictionary& corner, std::string_view key) {
  const host::Value* value = corner.find(key) == corner.end() ? nullptr : &corner.find(key)->second;
  return value ? platform::floatValue(*value) : 0.0f;
}

}  // namespace

host::Dictionary cornerDictionary(const kit::tvxQAFTetragon& tetragon, CornerNumbers numbers) {
  host::Dictionary corners;
  for (const Corner& corner : kCorners) {
    const kit::Point& point = tetragon.*corner.point;
    corners.emplace(corner.key, host::Dictionary{{"x", coordinate(point.x, numbers)},
                                                 {"y", coordinate(point.y, numbers)}});
  }
  return corners;
}

void applyCornerDictionary(const host::Dictionary& corners, kit::tvxQAFTetragon& tetragon) {
  for (const auto& [key, value] : corners) {
    const host::Dictionary* corner = value.asDictionary();
    if (!corner) continue;
    for (const Corner& known : kCorners) {
      if (key != known.key) continue;
      // Both coordinates are replaced together: {"TopLeft": {"x": 10}} sets that corner to (10, 0)
      // and leaves the other three as they were.
      tetragon.*known.point = {readCoordinate(*corner, "x"), readCoordinate(*corner, "y")};
    }
  }
}

}  // namespace webshell::bridge
