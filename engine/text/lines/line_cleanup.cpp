/*
 * Joins, drops and trims finished line candidates by comparing their boxes and scores. Most tests
 * turn the boxes with levelled() first, so that one set of rules serves both directions. Lines
 * that are not marked as supported are neither joined nor removed for crossing others or standing
 * alone, and they do not count as evidence against other lines. Several steps first mark what is
 * to go, by clearing members or boxes, and erase it afterwards, so that iterators stay valid
 * during the comparison.
 */
#include "engine/text/lines/line_cleanup.h"

#include <cstdlib>

namespace eqpx::textlines {
namespace {

constexpr float kMinDirectionBalance = 0.1f;
constexpr float kMinCharsForWeight = 3;
constexpr int kLeewayStepPixels = 250;  // The leeway grows with each such distance, for skew.
constexpr int kSliverPixels = 3;

bool should_join(const LineCandidate& first, const LineCandidate& second, Axis direction,
                 const find_text_settings_type& settings) {
  if (!first.supported || !second.supported) return false;
  const Rect a = levelled(first.box, direction);
  const Rect b = levelled(second.box, direction);
  const Overlap along = interval_overlap(a.columns(), b.columns());
  if (along.relation == Overlap::kApart && -along.length >= settings.overlap_extra) return false;
  const double across = interval_overlap(a.rows(), b.rows()).length;
  return across / std::min(a.height(), b.height()) > settings.join_overlap_ratio;
}

// Adds up the main counts instead of recounting against the new character height. Fields not set
// here keep the target's values.
void merge_line_candidates(LineCandidate& target, const LineCandidate& source) {
  for (const Component& member : source.members) target.insert(member);
  target.box = target.box.united_with(source.box);
  target.main_count += source.main_count;
  target.char_height = std::max(target.char_height, source.char_height);
}

// Long lines of well-shaped characters speak for their direction.
float direction_balance(const PageLines& lines) {
  float balance = 0;
  float total = 0;
  for (Axis direction : kBothAxes) {
    for (const LineCandidate& line : lines[direction]) {
      if (!line.supported) continue;
      // An estimate of the number of characters: clusters 400 pixels wide in total at a height of
      // 40 give 10, and so a weight of 7. Lines of up to three characters weigh nothing. The
      // character height must not be zero.
      const float chars = static_cast<float>(line.cluster_width_sum) / line.char_height;
      const float weight = std::max(0.0f, chars - kMinCharsForWeight);
      total += weight;
      balance += (direction == Axis::kHorizontal ? weight : -weight) * line.shape_score;
    }
  }
  // A horizontal weight of 7 scored 0.9 against a vertical weight of 3 scored 0.5 gives (6.3 -
  // 1.5) / 10 = 0.48. Without any weight the result is 0, which favours neither direction.
  return total > 0 ? balance / total : 0;
}

bool loses_against(const LineCandidate& line, const LineList& winners) {
  int strong = 0;
  int weak = 0;
  for (const LineCandidate& winner : winners) {
    if (winner.supported && rects_intersect(winner.box, line.box)) {
      ++(winner.strong ? strong : weak);
    }
  }
  // One crossing strong line defeats a weak line, but it takes two to defeat a strong one. Weak
  // lines win only if at least as many of them cross as the line has main members.
  return strong > (line.strong ? 1 : 0) || weak >= line.main_count;
}

// Empties the boxes of the thin members among those at the front of the range that lie at the
// border.
template <class Iterator, class AtBorder>
void mark_slivers(Iterator member, Iterator end, Axis direction, AtBorder at_border) {
  for (; member != end; ++member) {
    // Already emptied by the pass from the other end; its extent would mean nothing.
    if (member->box.empty()) continue;
    const Interval extent = member->box.along(direction);
    // Only a member away from the border ends the scan. A thick one at the border is kept, and the
    // scan goes on past it.
    if (!at_border(extent)) return;
    if (extent.length() <= kSliverPixels) member->box = {};
  }
}

}  // namespace

void join_overlapping_lines(LineList& lines, Axis direction,
                            const find_text_settings_type& settings) {
  for (auto line = lines.begin(); line != lines.end();) {
    const auto joins = [&](const LineCandidate& other) {
      return should_join(*line, other, direction, settings);
    };
    // Only later lines need a look, as the earlier ones have already failed to join this one in
    // its present size.
    const auto later = std::find_if(line + 1, lines.end(), joins);
    if (later == lines.end()) {
      ++line;
      continue;
    }
    merge_line_candidates(*line, *later);
    lines.erase(later);
    // If no earlier line joins, the search returns `line` itself, and the grown line is tried
    // again against the later ones. Erasing `later` leaves `line` valid because it stands before
    // it. Each merge shortens the list, so the loop ends.
    line = std::find_if(lines.begin(), line, joins);  // Having grown, it may reach an earlier one.
  }
}

// Cleared members mark a line as dropped, and a dropped line no longer removes others. The erasure
// waits until the end because both loops hold iterators into the list.
void remove_contained_lines(LineList& lines) {
  for (auto a = lines.begin(); a != lines.end(); ++a) {
    for (auto b = a + 1; b != lines.end() && !a->members.empty(); ++b) {
      if (b->members.empty()) continue;
      const Containment containment = rect_containment(a->box, b->box);
      if (containment == Containment::kFirstHoldsSecond) b->members.clear();
      if (containment == Containment::kSecondHoldsFirst) a->members.clear();
    }
  }
  std::erase_if(lines, [](const LineCandidate& line) { return line.members.empty(); });
}

float resolve_direction_conflicts(PageLines& lines) {
  const float balance = direction_balance(lines);
  // A balance of 0.1 or less either way is too close to call, and both directions keep their
  // lines. The winning list is not changed, so the order of removal does not matter.
  if (std::abs(balance) > kMinDirectionBalance) {
    const Axis winner = balance > 0 ? Axis::kHorizontal : Axis::kVertical;
    std::erase_if(lines[other(winner)], [&](const LineCandidate& line) {
      return line.supported && loses_against(line, lines[winner]);
    });
  }
  return balance;
}

bool supports(const LineCandidate& backer, const LineCandidate& line, Axis direction,
              const Leeway& leeway) {
  const Rect a = levelled(backer.box, direction);
  const Rect b = levelled(line.box, direction);
  const int distance = std::min(std::abs(a.right - b.left), std::abs(b.right - a.left));
  // At a distance of 600 pixels there are 600 / 250 + 1 = 3 steps, so a leeway of 5 pixels becomes
  // 15. Closer than 250 pixels, the plain leeway applies.
  const int steps = distance / kLeewayStepPixels + 1;
  // The heights may differ by a quarter of the backer's: one of 40 pixels supports lines of 30 to
  // 50.
  return b.top >= a.top - steps * leeway.above && b.bottom <= a.bottom + steps * leeway.below &&
         std::abs(line.char_height - backer.char_height) <= backer.char_height / 4;
}

void remove_unsupported_weak_lines(LineList& lines, Axis direction, int dpi,
                                   const find_text_settings_type& settings) {
  // The settings count as pixels at 200 dpi and are scaled from there: a distance of 10 becomes 20
  // pixels at 400 dpi. The product is formed in 64 bits so that it cannot overflow.
  const Leeway leeway{int64_t{dpi} * settings.dist_above_line / 200,
                      int64_t{dpi} * settings.dist_below_line / 200};
  for (LineCandidate& line : lines) {
    if (!line.supported || line.strong) continue;
    const auto backs_line = [&](const LineCandidate& backer) {
      return backer.supported && backer.strong && supports(backer, line, direction, leeway);
    };
    // Only weak lines are cleared and only strong ones can back them, so clearing one does not
    // affect the verdict on the next.
    if (std::ranges::none_of(lines, backs_line)) line.members.clear();
  }
  std::erase_if(lines, [](const LineCandidate& line) { return line.members.empty(); });
}

void trim_border_slivers(LineList& lines, Axis direction, const Rect& page) {
  const int last = page.along(direction).last;
  for (LineCandidate& line : lines) {
    mark_slivers(line.members.begin(), line.members.end(), direction,
                 [](Interval extent) { return extent.first <= kSliverPixels; });
    // Runs from the end backwards. On a page whose last position is 999, members that end at 997
    // or beyond are at the border.
    mark_slivers(line.members.rbegin(), line.members.rend(), direction,
                 [&](Interval extent) { return extent.last > last - kSliverPixels; });
    // Removes what both passes marked and, if that was anything, works out the line's statistics
    // again. A line that loses all its members stays in the list.
    line.remove_members(direction, [](const Component& member) { return member.box.empty(); });
  }
}

}  // namespace eqpx::textlines
