// What the text-line finder works on: a page's components, and the lines being built of them.
#pragma once

#include "engine/core/runs.h"

namespace eqpx::textlines {

// Large components make lines; small ones are dots and marks.
enum class ComponentSize { kLarge, kSmall };

struct Component {
  Rect box;  // In the frame of the search, which may be turned against the region's.
  const region_type* region = nullptr;
  ComponentSize size = ComponentSize::kLarge;
  int stroke_width = 0;  // 0 until measured.

  int id() const { return region->index; }
};

// A page's components by size; specks of one or two pixels take no part.
struct Components {
  Vector<Component> large;
  Vector<Component> small;
  int id_count = 0;
};

// A large component has at least `size_threshold` pixels and is at least that wide or high.
Components sort_by_size(const region_list_type& regions, int size_threshold);

inline constexpr float kPitchNotMeasured = 99999;

struct LineCandidate {
  Vector<Component> members;  // By their left edges while the line runs horizontally.
  Rect box;
  bool strong = false;    // Built where at least three components were required.
  bool supported = true;  // False for a weak line that is kept but takes no part in the clean-up.
  int char_height = 0;    // Of the tallest member, across the line.
  int stroke_width = 0;
  int main_count = 0;  // Members of at least half the character height.
  int cluster_width_sum = 0;
  float shape_score = 0;  // Share of the character clusters that are well proportioned.
  float pitch_score = kPitchNotMeasured;  // Regularity of the character pitch, 0 to 100.

  // Inserts a member and lets the box and the character height grow with it.
  void attach(const Component& component);

  // Inserts a member and no more.
  void insert(const Component& component);

  // Works out the box, the character height, the main count and the stroke width afresh.
  void update_line_statistics(Axis direction);

  // Removes the members that `unwanted` picks, and updates the statistics if there were any.
  template <class Predicate>
  void remove_members(Axis direction, Predicate unwanted) {
    if (std::erase_if(members, unwanted) > 0) update_line_statistics(direction);
  }
};

using LineList = Vector<LineCandidate>;

// The lines of one page and polarity.
struct PageLines {
  LineList horizontal;  // Read at 0 or 180 degrees.
  LineList vertical;    // Read at 90 or 270 degrees.

  LineList& operator[](Axis axis) { return axis == Axis::kHorizontal ? horizontal : vertical; }
  const LineList& operator[](Axis axis) const {
    return axis == Axis::kHorizontal ? horizontal : vertical;
  }
};

// A box as it lies when lines of this direction are made to run horizontally. Undoes itself.
constexpr Rect levelled(const Rect& box, Axis direction) {
  return direction == Axis::kHorizontal ? box : box.transposed();
}

}  // namespace eqpx::textlines
