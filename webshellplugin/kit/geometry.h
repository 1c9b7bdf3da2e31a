// The capture kit's points and four-cornered outlines, in image pixels.
#pragma once

namespace webshell::kit {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct tvxQAFTetragon {
  Point topLeft, topRight, bottomLeft, bottomRight;
  bool operator==(const tvxQAFTetragon&) const = default;
};

}  // namespace webshell::kit
