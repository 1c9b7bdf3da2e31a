// Names for the sides and axes of a page, so that one body can serve all of them.
#pragma once

#include <array>
#include <cstddef>

namespace numeric {

enum class Side { kLeft, kRight, kTop, kBottom };
inline constexpr std::array kAllSides = {Side::kLeft, Side::kRight, Side::kTop, Side::kBottom};

enum class Axis { kHorizontal, kVertical };
inline constexpr std::array kBothAxes = {Axis::kHorizontal, Axis::kVertical};

// True for left and right.
constexpr bool is_vertical(Side side) { return side == Side::kLeft || side == Side::kRight; }

// True for left and top, which lie at the low coordinates.
constexpr bool is_near(Side side) { return side == Side::kLeft || side == Side::kTop; }

// The step, +1 or -1, that leads from a side towards the middle of the page.
constexpr int inward(Side side) { return is_near(side) ? 1 : -1; }

constexpr Side opposite(Side side) { return static_cast<Side>(static_cast<int>(side) ^ 1); }

constexpr Axis other(Axis axis) {
  return axis == Axis::kHorizontal ? Axis::kVertical : Axis::kHorizontal;
}

// The axis along which a side runs.
constexpr Axis axis_of(Side side) {
  return is_vertical(side) ? Axis::kVertical : Axis::kHorizontal;
}

// The member `left`, `right`, `top` or `bottom` of any record that has the four.
template <class Record>
constexpr auto& at(Record& record, Side side) {
  if (is_vertical(side)) return is_near(side) ? record.left : record.right;
  return is_near(side) ? record.top : record.bottom;
}

// One value for each side.
template <class T>
struct PerSide {
  T left{};
  T right{};
  T top{};
  T bottom{};

  constexpr T& operator[](Side side) { return at(*this, side); }
  constexpr const T& operator[](Side side) const { return at(*this, side); }
  bool operator==(const PerSide&) const = default;
};

}  // namespace numeric
