#include "numeric/curve_crossing.h"

#include <cmath>

namespace numeric {

std::optional<double_point_type> cross_line_and_curve(int width, int height,
                                                      const tetragon_side_type& line,
                                                      const tetragon_side_type& curve,
                                                      double_point_type guess) {
  using Point = double_point_type;
  const auto on_curve = [&](double x) { return Point{x, side_at(curve, x)}; };
  if (line.b == 0) return on_curve(line.c);

  const double quadratic = curve.a * line.b;
  const double linear = line.b * curve.b - 1;
  const double discriminant = linear * linear - 4 * quadratic * (line.b * curve.c + line.c);
  if (discriminant < 0) return std::nullopt;
  const Point first = on_curve((-linear + std::sqrt(discriminant)) / (2 * quadratic));
  const Point second = on_curve((-linear - std::sqrt(discriminant)) / (2 * quadratic));
  for (Point p : {first, second}) {
    if (p.x >= 0 && p.x < width && p.y >= 0 && p.y < height) return p;
  }
  const auto away = [&](Point p) { return std::abs(p.x - guess.x) + std::abs(p.y - guess.y); };
  return away(first) < away(second) ? first : second;
}

}  // namespace numeric
