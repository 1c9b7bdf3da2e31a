// Colours as the platform holds them: components from 0 to 1. A colour of a space without red,
// green and blue parts (a pattern, say) cannot be taken apart into them.
#pragma once

#include <optional>

namespace webshell::platform {

struct Rgba {
  double red = 0, green = 0, blue = 0, alpha = 0;
  bool operator==(const Rgba&) const = default;
};

class Color {
 public:
  static Color rgba(double red, double green, double blue, double alpha) {
    return Color(Rgba{red, green, blue, alpha});
  }
  static Color clear() { return rgba(0, 0, 0, 0); }
  static Color withoutRgbParts() { return Color(std::nullopt); }

  // Nothing for a colour without red, green and blue parts.
  std::optional<Rgba> components() const { return components_; }
  bool operator==(const Color&) const = default;

 private:
  explicit Color(std::optional<Rgba> components) : components_(components) {}
  std::optional<Rgba> components_;
};

}  // namespace webshell::platform
