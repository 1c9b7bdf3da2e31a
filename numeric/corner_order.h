// Puts the four corners of a quadrilateral in the order top left, top right, bottom right, bottom
// left, in an image whose x runs to the right and y down. The top is the flatter of the two edges
// that meet at the topmost corner. Works on any point type with members x and y of float.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

namespace numeric {

namespace corner_order {

// Twice the signed area of the triangle, positive when it turns clockwise on the screen. Each
// cross product is formed in single precision and the three are summed in double.
template <class Point>
bool turnsClockwise(const Point& a, const Point& b, const Point& c) {
  const auto cross = [](const Point& from, const Point& to) -> double {
    return from.x * to.y - from.y * to.x;
  };
  return cross(a, b) + cross(b, c) + cross(c, a) > 0;
}

// |dy / dx|, the largest double for a vertical edge.
template <class Point>
double steepness(const Point& from, const Point& to) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  return dx == 0 ? std::numeric_limits<double>::max() : std::abs(double{dy} / dx);
}

}  // namespace corner_order

template <class Point>
void orderCorners(std::span<Point, 4> points) {
  using corner_order::turnsClockwise;
  // One swap makes any four points convex and clockwise, if they can be.
  const bool firstHalf = turnsClockwise(points[0], points[1], points[2]);
  const bool secondHalf = turnsClockwise(points[0], points[2], points[3]);
  const bool aroundFirst = turnsClockwise(points[0], points[1], points[3]);
  if (firstHalf && !secondHalf) {
    std::swap(points[3], points[aroundFirst ? 2 : 0]);
  } else if (!firstHalf && secondHalf) {
    std::swap(points[1], points[aroundFirst ? 2 : 0]);
  } else if (!firstHalf) {
    std::swap(points[0], points[2]);
  }
  // The first of equally high corners.
  const auto topmost = std::min_element(points.begin(), points.end(),
                                        [](const Point& a, const Point& b) { return a.y < b.y; });
  std::rotate(points.begin(), topmost, points.end());
  if (corner_order::steepness(points[3], points[0]) <
      corner_order::steepness(points[0], points[1])) {
    std::rotate(points.begin(), points.end() - 1, points.end());
  }
}

}  // namespace numeric
