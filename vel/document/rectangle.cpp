#include "vel/document/rectangle.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "vel/document/conversions.h"

namespace tavex::vel::document {
namespace {

std::int64_t extent(int from, int to) { return std::int64_t{to} - from; }

int middle(int from, int to) { return static_cast<int>((std::int64_t{from} + to) / 2); }

void widen(int& from, int& to, int amount) {
  from = clampToInt(std::int64_t{from} - amount / 2);
  to = clampToInt(std::int64_t{to} + (amount - amount / 2));
}

// Takes a run of digits and the `separator` behind it off `text`. No digits count as 0.
bool takeCoordinate(std::string_view& text, char separator, int& coordinate) {
  const std::size_t digits = text.find_first_not_of("0123456789");
  if (digits == std::string_view::npos || text[digits] != separator) return false;
  if (std::from_chars(text.data(), text.data() + digits, coordinate).ec ==
      std::errc::result_out_of_range) {
    return false;
  }
  text.remove_prefix(digits + 1);
  return true;
}

}  // namespace

int Rectangle::width() const { return clampToInt(extent(left, right)); }

int Rectangle::height() const { return clampToInt(extent(top, bottom)); }

std::pair<int, int> Rectangle::center() const { return {middle(left, right), middle(top, bottom)}; }

void Rectangle::inflate(int dx, int dy) {
  widen(left, right, dx);
  widen(top, bottom, dy);
}

bool Rectangle::contains(const Rectangle& other) const {
  return left <= other.left && other.right <= right && top <= other.top && other.bottom <= bottom;
}

bool Rectangle::intersectsWith(const Rectangle& other) const {
  return left <= other.right && other.left <= right && top <= other.bottom && other.top <= bottom;
}

void Rectangle::intersect(const Rectangle& other) {
  *this = intersectsWith(other)
              ? Rectangle(std::max(left, other.left), std::max(top, other.top),
                          std::min(right, other.right), std::min(bottom, other.bottom))
              : Rectangle();
}

void Rectangle::join(const Rectangle& other) {
  *this = Rectangle(std::min(left, other.left), std::min(top, other.top),
                    std::max(right, other.right), std::max(bottom, other.bottom));
}

Rectangle Rectangle::join(std::span<const Rectangle> rectangles) {
  Rectangle bounds = rectangles.empty() ? Rectangle() : rectangles.front();
  for (const Rectangle& rectangle : rectangles) bounds.join(rectangle);
  return bounds;
}

float Rectangle::horizontalOverlap(const Rectangle& other) const {
  const std::int64_t shared = extent(std::max(left, other.left), std::min(right, other.right));
  if (shared <= 0) return 0;
  return static_cast<float>(2 * shared) /
         static_cast<float>(extent(left, right) + extent(other.left, other.right));
}

float Rectangle::verticalOverlap(const Rectangle& other) const {
  const auto holds_row = [this](int row) { return top <= row && row <= bottom; };
  const std::int64_t rows = extent(top, bottom) + extent(other.top, other.bottom) + 2;
  if (rows == 0 || !(holds_row(other.bottom) || holds_row(other.top))) return 0;
  const std::int64_t shared = extent(std::max(top, other.top), std::min(bottom, other.bottom));
  return static_cast<float>(2 * shared) / static_cast<float>(rows);
}

std::string Rectangle::toString() const {
  return '[' + myItoa(left) + ',' + myItoa(top) + '-' + myItoa(right) + ',' + myItoa(bottom) + ']';
}

bool Rectangle::fromString(std::string_view text) {
  clear();
  if (!text.starts_with('[')) return false;
  text.remove_prefix(1);
  return takeCoordinate(text, ',', left) && takeCoordinate(text, '-', top) &&
         takeCoordinate(text, ',', right) && takeCoordinate(text, ']', bottom) && isValid();
}

std::string myItoa(int value) { return std::to_string(value); }

}  // namespace tavex::vel::document
