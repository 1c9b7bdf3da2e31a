/*
 * Gives components that belong to no line of either direction to the nearest line beside them, if
 * stroke width and distance fit. The candidates are collected first, with pointers to the lines
 * before and after them, and then handed out from the closest to the farthest. Gaps are worked out
 * from the line boxes on each call, so a line that has just grown is measured from its new end.
 * The pointers stay good because no line is added to or removed from the list meanwhile.
 */
#include "engine/text/lines/leftovers.h"

#include <climits>
#include <cstdlib>

#include "engine/text/lines/stroke_width.h"

namespace eqpx::textlines {
namespace {

constexpr int kMaxStrokeDifference = 2;  // Pixels.
constexpr int kMaxGapTenths = 12;        // Of the line's height.

// A component that lies within the rows of a line before it, after it, or both.
struct Leftover {
  Component component;
  Axis direction;
  LineCandidate* before = nullptr;
  LineCandidate* after = nullptr;

  int gap_before() const {
    return before ? component.box.along(direction).first - before->box.along(direction).last
                  : INT_MAX;
  }
  int gap_after() const {
    return after ? after->box.along(direction).first - component.box.along(direction).last
                 : INT_MAX;
  }
  int least_gap() const { return std::min(gap_before(), gap_after()); }
};

Leftover find_nearest_lines(const Component& component, Axis direction, LineList& lines) {
  Leftover leftover{component, direction};
  const Rect box = levelled(component.box, direction);
  const bool ordered = direction == Axis::kHorizontal;
  // The early exits rely on the reading order of horizontal lines; vertical lines are searched to
  // the end. The list must not be empty.
  if (ordered && lines.back().box.bottom < box.top) return leftover;
  for (LineCandidate& line : lines) {
    const Rect rows = levelled(line.box, direction);
    if (ordered && rows.top > box.bottom) break;
    // The component must fit wholly within the line's rows; one pixel outside rules the line out.
    if (rows.top > box.top || rows.bottom < box.bottom) continue;
    // A component that overlaps the line lengthwise has no positive gap and is not matched on this
    // side.
    if (const int gap = box.left - rows.right; gap > 0 && gap < leftover.gap_before()) {
      leftover.before = &line;
    }
    if (const int gap = rows.left - box.right; gap > 0 && gap < leftover.gap_after()) {
      leftover.after = &line;
    }
  }
  return leftover;
}

// Forgets the lines whose strokes are unlike the component's; false if none is left.
bool keep_matching_lines(Leftover& leftover) {
  if (!leftover.before && !leftover.after) return false;
  const int stroke_width = estimate_stroke_width(*leftover.component.region);
  // Must be stored before the component joins a line, because update_line_statistics() counts
  // members by this value.
  leftover.component.stroke_width = stroke_width;
  for (LineCandidate** line : {&leftover.before, &leftover.after}) {
    if (*line && std::abs((*line)->stroke_width - stroke_width) > kMaxStrokeDifference) {
      *line = nullptr;
    }
  }
  return leftover.before || leftover.after;
}

Vector<bool> find_members(const Components& components, const PageLines& lines) {
  Vector<bool> in_line(components.id_count);
  for (Axis direction : kBothAxes) {
    for (const LineCandidate& line : lines[direction]) {
      for (const Component& member : line.members) in_line[member.id()] = true;
    }
  }
  return in_line;
}

}  // namespace

void attach_leftover_components(const Components& components, Axis direction, PageLines& lines) {
  if (lines[direction].empty()) return;
  // Members of lines in the other direction count as taken too.
  const Vector<bool> in_line = find_members(components, lines);
  Vector<Leftover> leftovers;
  for (const Vector<Component>* group : {&components.large, &components.small}) {
    for (const Component& component : *group) {
      if (in_line[component.id()]) continue;
      Leftover leftover = find_nearest_lines(component, direction, lines[direction]);
      if (keep_matching_lines(leftover)) leftovers.push_back(leftover);
    }
  }

  // The closest go first, so that a line can grow towards the next.
  std::ranges::sort(leftovers, {}, [](const Leftover& leftover) {
    // The id settles equal gaps, so the result does not depend on how the sort treats ties.
    return std::pair(leftover.least_gap(), leftover.component.id());
  });
  for (const Leftover& leftover : leftovers) {
    // A missing side counts as INT_MAX and at least one side is set, so the chosen pointer is not
    // null. Equal gaps go to the line after.
    LineCandidate& line =
        leftover.gap_before() < leftover.gap_after() ? *leftover.before : *leftover.after;
    if (leftover.least_gap() < kMaxGapTenths * levelled(line.box, direction).height() / 10) {
      line.insert(leftover.component);
      // insert() leaves the box as it was. Without this step, the second dot of an ellipsis would
      // still be measured from the line's old end.
      line.update_line_statistics(direction);
    }
  }
}

}  // namespace eqpx::textlines
