/*
 * Decides which line a dot, accent or stray component belongs to. The two attach functions look up
 * candidates around each supported line in a ComponentIndex and pass them through
 * attach_unless_noise, which needs main_count to be set. Dropping shared components is a later
 * step on lines of either direction: it levels the boxes as it goes and compares how far a mark is
 * from the characters of its own line and of a crossing one.
 */
#include "engine/text/lines/small_components.h"

#include <climits>
#include <optional>
#include <span>
#include <tuple>

namespace eqpx::textlines {
namespace {

// Answers which components lie inside an area.
class ComponentIndex {
 public:
  explicit ComponentIndex(Vector<Component> components) : by_top_(std::move(components)) {
    std::ranges::sort(by_top_, {}, [](const Component& c) { return std::pair(c.box.top, c.id()); });
  }

  Vector<Component> inside(const Rect& area) const {
    Vector<Component> found;
    // A component that starts above the area cannot lie inside it, and neither can one that starts
    // below its bottom, so only this stretch of the sorted list is tested.
    auto it = std::ranges::lower_bound(by_top_, area.top, {}, [](auto& c) { return c.box.top; });
    for (; it != by_top_.end() && it->box.top <= area.bottom; ++it) {
      if (area.contains(it->box)) found.push_back(*it);
    }
    return found;
  }

 private:
  Vector<Component> by_top_;
};

void attach_unless_noise(const Vector<Component>& candidates, int speck_size, LineCandidate& line) {
  const auto is_speck = [&](const Component& c) {
    return std::max(c.box.width(), c.box.height()) < speck_size;
  };
  // With a main_count of 5, four specks are all taken and five are all refused. Larger candidates
  // are attached either way.
  const bool noisy = std::ranges::count_if(candidates, is_speck) >= line.main_count;
  for (const Component& candidate : candidates) {
    if (!noisy || !is_speck(candidate)) line.attach(candidate);
  }
}

// Where the marks of a line of a given height may lie: over it, under it, or within its rows.
struct MarkZone {
  explicit MarkZone(int line_height) : reach(line_height / 3), slack(line_height / 10) {}

  Rect around(const Rect& line) const { return line.widened(slack, reach); }

  bool holds(const Rect& line, const Rect& mark) const {
    return around(line).contains(mark) &&
           (mark.bottom <= line.top + slack || mark.top >= line.bottom - slack ||
            (mark.top >= line.top && mark.bottom <= line.bottom));
  }

  int reach;
  int slack;
};

// The rows between two intervals plus one; 0 if they meet.
int distance_between(Interval a, Interval b) {
  return std::max({0, a.first - b.last, b.first - a.last});
}

// Only members that share a column with the mark count. Without one the result is INT_MAX, so a
// rival that has such a member is closer.
int distance_to_nearest_member(const LineCandidate& line, const Rect& mark) {
  int nearest = INT_MAX;
  for (const Component& member : line.members) {
    if (distance_between(member.box.columns(), mark.columns()) > 0) continue;
    nearest = std::min(nearest, distance_between(member.box.rows(), mark.rows()));
  }
  return nearest;
}

bool has_closer_line(const LineList& lines, const LineCandidate& line, const MarkZone& zone,
                     const Rect& mark) {
  const auto rival = std::ranges::find_if(lines, [&](const LineCandidate& other) {
    return &other != &line && zone.holds(other.box, mark);
  });
  // The comparison is strict, so at equal distance the mark stays available to the asking line.
  return rival != lines.end() &&
         distance_to_nearest_member(*rival, mark) < distance_to_nearest_member(line, mark);
}

// The rows of some characters, in the levelled frame.
struct Band {
  void replace(const Rect& box) { rows = box.rows(); }
  void widen(const Rect& box) {
    rows = rows ? Interval{std::min(rows->first, box.top), std::max(rows->last, box.bottom)}
                : box.rows();
  }

  std::optional<Interval> rows;
};

// The characters of its own line that a small member touches, or else those on either side.
Band own_band(const LineCandidate& line, int position, Axis direction) {
  // Walks outwards from the mark in both directions, skipping members that are not large, and
  // stops on each side at the first large one that does not touch it. The members must therefore
  // be in order along the line. Without large members the band stays empty.
  const Rect& mark = line.members[position].box;
  Band touching;
  Band beside;
  for (int step : {-1, 1}) {
    for (int i = position + step; i >= 0 && i < count_of(line.members); i += step) {
      const Component& member = line.members[i];
      if (member.size != ComponentSize::kLarge) continue;
      const bool touches = rects_intersect(member.box, mark);
      (touches ? touching : beside).widen(levelled(member.box, direction));
      if (!touches) break;
    }
  }
  return touching.rows ? touching : beside;
}

// The characters of another line at the place of a mark; the mark's own rows if it touches one.
Band rival_band(const LineCandidate& rival, const Rect& mark, Axis direction) {
  // Each character left of the mark replaces the one before, so the nearest remains; the first one
  // to the right widens the band and ends the walk. Touching sets the band to the mark's own rows,
  // which makes the distance 0.
  Band band;
  bool touched = false;
  for (const Component& member : rival.members) {
    if (member.size != ComponentSize::kLarge) continue;
    const Rect box = levelled(member.box, direction);
    if (rects_intersect(box, mark)) {
      touched = true;
      band.replace(mark);
    } else if (box.right < mark.left) {
      band.replace(box);
    } else if (box.left > mark.right && !touched) {
      band.widen(box);
      break;
    }
  }
  return band;
}

bool belongs_to_rival(const LineCandidate& line, int position, const LineCandidate& rival,
                      Axis direction) {
  if (line.members[position].size != ComponentSize::kSmall) return false;
  const Rect mark = levelled(line.members[position].box, direction);
  const Band own = own_band(line, position, direction);
  // A mark stays if its line has no character to compare with, shares rows with them, or is
  // equally far from both lines. With its own characters on rows 40 to 60, a mark on 64 to 66 and
  // the rival's on 69 to 90, the distances are 4 and 3, and the mark goes.
  if (!own.rows) return false;
  const int own_distance = distance_between(*own.rows, mark.rows());
  if (own_distance == 0) return false;
  const Band other = rival_band(rival, mark, direction);
  return other.rows && distance_between(*other.rows, mark.rows()) < own_distance;
}

}  // namespace

void attach_small_components(LineList& lines, const Components& components, int speck_size) {
  const ComponentIndex index(components.small);
  for (LineCandidate& line : lines) {
    if (!line.supported) continue;
    const int height = line.box.height();
    attach_unless_noise(index.inside(line.box.widened(height, height / 4)), speck_size, line);
  }
}

void attach_small_components_exclusive(LineList& lines, const Components& components,
                                       int speck_size) {
  Vector<bool> used(components.id_count);
  const auto mark_used = [&](const LineCandidate& line) {
    for (const Component& member : line.members) used[member.id()] = true;
  };
  // Members of all supported lines are marked before any line chooses, so that no line takes a
  // character from another.
  for (const LineCandidate& line : lines) {
    if (line.supported) mark_used(line);
  }
  // Lower lines choose first; the other keys make the order of equally high lines definite.
  std::ranges::sort(lines, {}, [](const LineCandidate& line) {
    return std::tuple(line.box.height(), line.box.width(), line.box.top, line.box.left);
  });

  Vector<Component> all = components.large;
  all.insert(all.end(), components.small.begin(), components.small.end());
  const ComponentIndex index(std::move(all));
  for (LineCandidate& line : lines) {
    if (!line.supported) continue;
    const MarkZone zone(line.box.height());
    Vector<Component> candidates = index.inside(zone.around(line.box));
    std::erase_if(candidates, [&](const Component& c) {
      return used[c.id()] || !zone.holds(line.box, c.box) ||
             has_closer_line(lines, line, zone, c.box);
    });
    attach_unless_noise(candidates, speck_size, line);
    // Marks what was just attached, so later lines cannot take it too. Specks refused as noise
    // stay free for them.
    mark_used(line);
  }
}

void drop_shared_small_components(LineList& lines, Axis direction) {
  for (LineCandidate& line : lines) {
    const size_t before = line.members.size();
    for (const LineCandidate& rival : lines) {
      if (&rival == &line || !rects_intersect(line.box, rival.box)) continue;
      // Runs backwards because erasing shifts the members behind i. Only small members are erased
      // and the bands use only large ones, so earlier removals do not alter later comparisons of
      // distance.
      for (int i = count_of(line.members) - 1; i >= 0; --i) {
        if (belongs_to_rival(line, i, rival, direction)) {
          line.members.erase(line.members.begin() + i);
        }
      }
    }
    if (line.members.size() < before) line.update_line_statistics(direction);
  }
}

}  // namespace eqpx::textlines
