// The axis-aligned rectangle of the document model, in page pixels.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tavex::vel::document {

// Holds any four values. Containment and intersection count the right and bottom edges as inside,
// while width() and height() are plain differences.
struct Rectangle {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr Rectangle() = default;
  constexpr Rectangle(int left_edge, int top_edge, int right_edge, int bottom_edge)
      : left(left_edge), top(top_edge), right(right_edge), bottom(bottom_edge) {}
  constexpr Rectangle(unsigned long left_edge, unsigned long top_edge, unsigned long right_edge,
                      unsigned long bottom_edge)
      : Rectangle(static_cast<int>(left_edge), static_cast<int>(top_edge),
                  static_cast<int>(right_edge), static_cast<int>(bottom_edge)) {}

  bool operator==(const Rectangle&) const = default;

  void clear() { *this = {}; }
  int width() const;
  int height() const;
  // (x, y), truncated toward zero.
  std::pair<int, int> center() const;
  // Grows the width by `dx` and the height by `dy`; the right and bottom get the larger half.
  void inflate(int dx, int dy);

  bool isZero() const { return *this == Rectangle(); }
  bool isUpright() const { return left <= right && top <= bottom; }
  // Nothing negative, and a positive width and height.
  bool isValid() const { return left >= 0 && top >= 0 && left < right && top < bottom; }

  bool contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
  bool contains(const Rectangle& other) const;
  bool intersectsWith(const Rectangle& other) const;
  // Shrinks to the overlap, or to all zeros when there is none.
  void intersect(const Rectangle& other);
  // Grows to the bounds of both. A zero rectangle is not empty: it pulls the result to (0, 0).
  void join(const Rectangle& other);
  // The bounds of the list; all zeros for an empty one.
  static Rectangle join(std::span<const Rectangle> rectangles);

  // The shared width over the mean width; 0 when the columns only touch.
  float horizontalOverlap(const Rectangle& other) const;
  // The shared height over the mean inclusive height; 0 when `other` reaches above and below.
  float verticalOverlap(const Rectangle& other) const;

  // "[left,top-right,bottom]".
  std::string toString() const;
  // Reads that form, without signs, and tells whether it gave a valid rectangle. The values read
  // before a fault stay; the others are 0.
  bool fromString(std::string_view text);
};

// The decimal text of `value`.
std::string myItoa(int value);

}  // namespace tavex::vel::document
