/*
 * Picks the four sides of a cheque's front by testing which candidate lines together add up to a
 * standard cheque size. Candidates are first reduced to distances from the code line, and one
 * selector object keeps these entries through the later steps, which mark them accepted or
 * rejected. Left and right come first, because the width they give decides which heights are
 * plausible for top and bottom. Opposite sides are then paired, and the size of each pair is
 * compared with the standard ones. What the caller left open of the size is filled in last.
 */
#include "engine/codeline/sides/front_sides.h"

#include <cmath>

namespace eqpx::sidesearch {
namespace {

using Entries = Vector<side_distance_type>;

// All lengths are inches.
constexpr double kNoDistance = 999999.9;
constexpr double kMaxAngleDegrees = 1.5;
constexpr double kMaxSizeError = 0.1;  // Relative to the size measured.

// A measured distance may be this much too small or too large.
constexpr double kUnderestimate = 1.1;
constexpr double kOverestimate = 0.95;

constexpr double kLeastBottomMargin = 0.1875;
constexpr double kUsualBottomMargin = 0.25;
constexpr double kMostBottomMargin = 0.3125;
constexpr double kLeastLeftMargin = 0.2125;
constexpr double kLeastRightMargin = 0.25;
constexpr double kLeastWidth = 5.5;

constexpr double kPersonalWidth = 6;
constexpr double kMediumWidth = 7.25;
constexpr double kBusinessWidth = 8.25;
constexpr double kWidestWidth = 8.5;
constexpr double kLowestHeight = 2.75;
constexpr double kBusinessHeight = 3;
constexpr double kHighestHeight = 3.66;

enum class WidthClass { kPersonal, kMedium, kBusiness };

WidthClass class_of(double width) {
  if (width < 6.75) return WidthClass::kPersonal;
  return width < 7.75 ? WidthClass::kMedium : WidthClass::kBusiness;
}

double estimate_width(double measured) {
  if (measured < 6.5) return kPersonalWidth;
  return measured < 7.75 ? kMediumWidth : kBusinessWidth;
}

// The standard size of a cheque of that width whose height was measured.
ChequeSize estimate_size(double width, double measured) {
  if (class_of(width) == WidthClass::kPersonal) return {kLowestHeight, width};
  if (class_of(width) == WidthClass::kMedium) {
    return {measured < 3.33 ? kBusinessHeight : kHighestHeight, kMediumWidth};
  }
  // Each limit lies midway between neighbouring heights: 2.875 between 2.75 and 3, 3.25 between 3
  // and 3.5, 3.58 between 3.5 and 3.66. The width returned follows from the height, so it can
  // differ from the width passed in.
  if (measured < 2.875) return {kLowestHeight, kWidestWidth};
  if (measured < 3.25) return {kBusinessHeight, kBusinessWidth};
  return {measured < 3.58 ? 3.5 : 3.666, kWidestWidth};
}

std::span<const double> standard_heights(double width) {
  // The arrays are static because the returned span only refers to them and must stay valid after
  // the call.
  static constexpr double kPersonal[] = {kLowestHeight};
  static constexpr double kMedium[] = {kBusinessHeight, kHighestHeight};
  static constexpr double kBusiness[] = {kLowestHeight, 3.5, kHighestHeight, kBusinessHeight};
  if (class_of(width) == WidthClass::kPersonal) return kPersonal;
  if (class_of(width) == WidthClass::kMedium) return kMedium;
  return kBusiness;
}

std::span<const double> standard_widths(double width) {
  const std::span<const double> all = kChequeWidths;
  // This relies on the order of kChequeWidths: its first entry goes with 6, its second with 7.25
  // and the rest with any other width. The comparisons are exact, so a width of 6.1 gets the rest.
  if (width == kPersonalWidth) return all.subspan(0, 1);
  return width == kMediumWidth ? all.subspan(1, 1) : all.subspan(2);
}

// Accepts the entries that may lie between the two distances; false if there is none.
bool accept_between(Entries& entries, double least, double most = INFINITY) {
  for (side_distance_type& entry : entries) {
    // The tolerance widens the range at both ends. For a bottom between 0.1875 and 0.3125,
    // distances from about 0.171 to 0.329 pass. Earlier marks are overwritten, so this has to run
    // before the steps that only drop entries.
    entry.accepted =
        kUnderestimate * entry.distance > least && kOverestimate * entry.distance < most;
  }
  return std::ranges::any_of(entries, &side_distance_type::accepted);
}

double nearest_accepted(const Entries& entries) {
  // Without an accepted entry the result stays at this huge value, which callers add to and
  // compare like a real distance.
  double nearest = kNoDistance;
  for (const side_distance_type& entry : entries) {
    if (entry.accepted) nearest = std::min(nearest, entry.distance);
  }
  return nearest;
}

// Drops the entries that are askew, unless all are.
void prefer_straight(Entries& entries) {
  const auto is_straight = [](const side_distance_type& entry) {
    return entry.accepted && entry.angle < kMaxAngleDegrees;
  };
  if (std::ranges::none_of(entries, is_straight)) return;
  for (side_distance_type& entry : entries) entry.accepted = is_straight(entry);
}

// Drops the entries that lie more than a cheque's margin beyond the nearest.
void keep_within(Entries& entries, double margin) {
  const double nearest = nearest_accepted(entries);
  for (side_distance_type& entry : entries) {
    // The nearest entry survives any margin that is not negative. With a margin of 0.5, an entry
    // up to 0.55 beyond it is kept.
    if (entry.distance - nearest > kUnderestimate * margin) entry.accepted = false;
  }
}

// Two opposite sides, and the size that they make.
struct side_pair_type {
  // Both point into the entry vectors that were paired, so those vectors must not grow or be
  // replaced while a pair is in use.
  const side_distance_type* first = nullptr;
  const side_distance_type* second = nullptr;
  double size = 0;
  double standard = 0;  // The nearest standard size,
  double error = 0;     // and the relative distance from it.

  bool fits() const { return error < kMaxSizeError; }
};

// Every pair of accepted entries; for want of any, the pair of the first entries, which never fits.
Vector<side_pair_type> pair_up(const Entries& firsts, const Entries& seconds, double gap,
                               std::span<const double> standards) {
  Vector<side_pair_type> pairs;
  for (const side_distance_type& first : firsts) {
    for (const side_distance_type& second : seconds) {
      if (!first.accepted || !second.accepted) continue;
      const double size = first.distance + second.distance + gap;
      const auto error = [&](double standard) { return std::abs((standard - size) / size); };
      // The error is relative to the measured size, not to the standard: a size of 8 against a
      // standard of 8.25 gives 0.25 / 8, about 0.031, which fits.
      const double standard = std::ranges::min(standards, {}, error);
      pairs.push_back({&first, &second, size, standard, error(standard)});
    }
  }
  // The result is thus never empty, which the choosers need for their minimum. Both vectors must
  // hold at least one entry, accepted or not.
  if (pairs.empty()) {
    const double size = firsts[0].distance + seconds[0].distance + gap;
    pairs.push_back({&firsts[0], &seconds[0], size, 0, kNoDistance});
  }
  return pairs;
}

// The widest pair that fits, or else the one that comes nearest.
side_pair_type choose_width_pair(std::span<const side_pair_type> pairs) {
  side_pair_type chosen;
  for (const side_pair_type& pair : pairs) {
    if (pair.fits() && pair.size > chosen.size) chosen = pair;
  }
  return chosen.first ? chosen : std::ranges::min(pairs, {}, &side_pair_type::error);
}

// The same, but only the first pair that exceeds a standard height may do so.
side_pair_type choose_height_pair(std::span<const side_pair_type> pairs) {
  side_pair_type chosen;
  Vector<double> exceeded;
  for (const side_pair_type& pair : pairs) {
    if (!pair.fits() || pair.size <= chosen.size) continue;
    if (pair.size > pair.standard) {
      // The order of the pairs matters here. With 2.75 as the standard, sizes 2.70, 2.80 and 2.85
      // lead to 2.80: it is the first to exceed 2.75, so 2.85 is passed over although it is larger
      // and fits.
      if (std::ranges::count(exceeded, pair.standard) > 0) continue;
      exceeded.push_back(pair.standard);
    }
    chosen = pair;
  }
  return chosen.first ? chosen : std::ranges::min(pairs, {}, &side_pair_type::error);
}

// Holds the measured entries between the steps. The calls must come in the order measure,
// choose_left_and_right, choose_top_and_bottom, and the ruler and settings must outlive the
// object, which keeps only references to them.
class FrontSelector {
 public:
  FrontSelector(const CodeLineRuler& ruler, const check_settings_typeQPX& settings)
      : ruler_(ruler), settings_(settings) {}

  Status measure(const PerSide<Vector<Line>>& candidates) {
    for (Side side : kAllSides) {
      for (Line line : candidates[side]) {
        EQPX_TRY(ruler_.measure(side, line, entries_[side].emplace_back()));
      }
    }
    return Status::kOk;
  }

  // Estimates a width that is not known.
  void choose_left_and_right(double& width, Outline& outline) {
    accept_between(entries_.left, kLeastLeftMargin);
    prefer_straight(entries_.left);
    // The distance from the left side to the far end of the code line. The right side must make up
    // what is missing from the least width: at 4.5 inches it has to be at least 5.5 - 4.95 = 0.55
    // away, before tolerance.
    const double up_to_last_char = nearest_accepted(entries_.left) + ruler_.length();
    keep_within(entries_.left, settings_.check_max_margin_left);

    accept_between(entries_.right,
                   std::max(kLeastRightMargin, kLeastWidth - kUnderestimate * up_to_last_char));
    prefer_straight(entries_.right);
    const bool is_given = width > 0;
    if (!is_given) width = estimate_width(up_to_last_char + nearest_accepted(entries_.right));
    keep_within(entries_.right, settings_.check_max_margin_right);

    const side_pair_type pair = choose_width_pair(
        pair_up(entries_.left, entries_.right, ruler_.length(), standard_widths(width)));
    // A given width is never changed. An estimated one is replaced by the standard width of the
    // chosen pair, and the choice of heights then works with that.
    if (!is_given && pair.fits()) width = pair.standard;
    outline.left = pair.first->line;
    outline.right = pair.second->line;
  }

  // The bottom always runs along the base line: only its distance is taken from the candidate.
  Status choose_top_and_bottom(double width, double& height, Outline& outline) {
    if (!accept_between(entries_.bottom, kLeastBottomMargin, kMostBottomMargin)) {
      // The replacement carries no line, which is enough because only the distance of a bottom is
      // used later.
      entries_.bottom = {{.distance = kUsualBottomMargin, .accepted = true}};
    }
    keep_within(entries_.bottom, settings_.check_max_margin_bottom);
    EQPX_TRY(accept_tops(width, entries_.bottom[0].distance));

    const side_pair_type pair =
        choose_height_pair(pair_up(entries_.top, entries_.bottom, 0, standard_heights(width)));
    height = pair.size;
    outline.top = pair.first->line;
    return ruler_.line_below(pair.second->distance, outline.bottom);
  }

 private:
  Status accept_tops(double width, double bottom_margin) {
    constexpr double kMarginMattersBelowWidth = 7;
    // With equal limits the tolerance of accept_between still leaves a range: for a width of 6 and
    // a bottom margin of 0.25 both limits are 2.5, and tops from about 2.27 to 2.63 pass. Widths
    // other than the three named here keep the full range of heights.
    double lowest = kLowestHeight;
    double highest = kHighestHeight;
    if (width == kPersonalWidth) highest = kLowestHeight;
    if (width == kMediumWidth) lowest = kBusinessHeight;
    if (width == kBusinessWidth) lowest = highest = kBusinessHeight;

    Entries& tops = entries_.top;
    if (accept_between(tops, lowest - bottom_margin, highest - bottom_margin)) {
      prefer_straight(tops);
      if (width < kMarginMattersBelowWidth) keep_within(tops, settings_.check_max_margin_top);
      return Status::kOk;
    }

    // No top fits, so one is made up. A line too near even after tolerance speaks for a low cheque
    // if the width is a business one; a medium width gets the highest height in either case.
    const bool has_lower_line = std::ranges::any_of(tops, [&](const side_distance_type& top) {
      return kUnderestimate * top.distance <= lowest - bottom_margin;
    });
    const bool is_low = class_of(width) == WidthClass::kPersonal ||
                        (class_of(width) == WidthClass::kBusiness && has_lower_line);
    const double distance = (is_low ? kLowestHeight : kHighestHeight) - bottom_margin;
    tops = {{.distance = distance, .accepted = true}};
    // The negative distance puts the line above the code line.
    return ruler_.line_below(-distance, tops[0].line);
  }

  const CodeLineRuler& ruler_;
  const check_settings_typeQPX& settings_;
  PerSide<Entries> entries_;
};

}  // namespace

Status select_front_check_sides(const CodeLineRuler& ruler, const PerSide<Vector<Line>>& candidates,
                                const check_settings_typeQPX& settings, ChequeSize& size,
                                Outline& outline) {
  if (size.width > 0 && !size.is_known() && std::ranges::count(kChequeWidths, size.width) == 0) {
    return Status::kBadWidthHeight;
  }
  FrontSelector selector(ruler, settings);
  EQPX_TRY(selector.measure(candidates));
  double width = size.width;
  double measured_height = 0;
  selector.choose_left_and_right(width, outline);
  EQPX_TRY(selector.choose_top_and_bottom(width, measured_height, outline));

  // The estimate may correct the width as well: 8.25 with a measured height of 2.8 becomes 2.75 by
  // 8.5. Values that the caller gave are kept as they are.
  const ChequeSize estimate =
      size.height > 0 ? ChequeSize{size.height, width} : estimate_size(width, measured_height);
  size = {estimate.height, size.width > 0 ? size.width : estimate.width};
  return Status::kOk;
}

}  // namespace eqpx::sidesearch
