// Punch holes and colour objects found on a page, in pixels of the side's image.

#pragma once

#include <array>
#include <cstdint>

#include "engine/core/geometry.h"
#include "engine/core/memory.h"

namespace eqpx {

inline constexpr int kMaxPunchHoles = 100;

enum class HoleKind : int {
  kRejectedRectangular = -2,
  kRejectedRound = -1,
  kDropped = 0,  // Its centre lies outside its search band.
  kRound = 1,
  kRectangular = 2,
};

enum class HoleColumn : int { kNone = 0, kMember = 1, kAdded = 2 };

struct punch_hole_type {
  Rect box{0, 0, 0, 0};
  Point center;
  int diameter = 0;    // Of a rectangular hole: its diagonal.
  int half_width = 0;  // Semi-axes of the fit; -1 without one.
  int half_height = 0;
  int extent = 0;  // The longest span of the hole, in pixels of the working image.
  int confidence = 0;
  HoleKind kind = HoleKind::kDropped;
  HoleColumn column = HoleColumn::kNone;
  PerSide<bool> sides;      // The side bands that the centre lies in.
  double column_slope = 0;  // Of the page's left side, or of the hole's column.

  bool is_hole() const { return kind == HoleKind::kRound || kind == HoleKind::kRectangular; }
};

struct punch_hole_list_type {
  uint8_t scanner_bkg_thr = 0;
  Vector<punch_hole_type> holes;  // At most kMaxPunchHoles.
};

struct color_object_type {
  int id = 0;
  Rect box;
  std::array<int, 7> attributes{};  // Carried, never read.
};

struct color_object_list_type {
  bool done = false;
  Vector<color_object_type> objects;
};

}  // namespace eqpx
