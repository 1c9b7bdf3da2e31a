/*
 * Joins segments that touch into sets and turns each set that is long, thin, straight and slender
 * enough into a candidate. A set is measured column by column, and columns that are too thick or
 * crossed by a stroke do not count in its favour, so text running through a line does not spoil
 * its thickness. A separate pass, run once both directions have candidates, keeps short ones that
 * link two long lines. The segments must come in ascending order of rows, on which both the
 * joining and the column profile rely.
 */
#include "engine/text/graphic_lines/line_candidates.h"

#include <climits>
#include <cstdlib>
#include <numeric>
#include <optional>

namespace eqpx::graphiclines {
namespace {

using Segments = Vector<line_segment_type>;

constexpr int kGapBesideInk = 3;    // Pixels.
constexpr int kConnectorReach = 4;  // Pixels.
// Twenty columns between the places where a line reaches its top and its bottom allow one more row
// of height.
constexpr int kColumnsPerRowOfSkew = 20;

// A gap may be wider between long segments whose ends stand free, where it is just a break.
bool touch(const line_segment_type& a, const line_segment_type& b) {
  const line_segment_type& left = a.first <= b.first ? a : b;
  const line_segment_type& right = a.first <= b.first ? b : a;
  const int span = std::min(a.length(), b.length()) - 1;
  // If the shorter segment has 61 pixels, span is 60 and the tolerance (60 + 4) / 6 = 10, so the
  // right one may start up to 10 columns after the left one's last.
  const int tolerance =
      left.end_clean && right.start_clean ? std::max(5, (span + 4) / 6) : kGapBesideInk;
  return right.first - tolerance <= left.last;
}

// The sets of segments that touch on one row or on adjacent rows, by their first segments.
Vector<Segments> join_segments(const Segments& segments) {
  Vector<int> parent(segments.size());
  std::iota(parent.begin(), parent.end(), 0);
  // Follows the parents up to the set's first segment, shortening the path on the way so that
  // later look-ups are quick.
  const auto root = [&](int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (int i = 0; i < count_of(segments); ++i) {
    // The row test ends the inner loop early, which is right only while the segments are sorted by
    // row.
    for (int j = i + 1; j < count_of(segments) && segments[j].row <= segments[i].row + 1; ++j) {
      if (!touch(segments[i], segments[j])) continue;
      const int a = root(i);
      const int b = root(j);
      // The smaller index becomes the root, so the sets come out in the order of their first
      // segments, and each set keeps its segments sorted by row.
      parent[std::max(a, b)] = std::min(a, b);
    }
  }
  Vector<Segments> sets(segments.size());
  for (int i = 0; i < count_of(segments); ++i) sets[root(i)].push_back(segments[i]);
  std::erase_if(sets, [](const Segments& set) { return set.empty(); });
  return sets;
}

// Needs at least one segment, as there is no smallest or largest of none.
Interval columns_of(const Segments& segments) {
  return {std::ranges::min(segments, {}, &line_segment_type::first).first,
          std::ranges::max(segments, {}, &line_segment_type::last).last};
}

// The rows that some segments reach in each column; empty in a gap between them.
class Profile {
 public:
  explicit Profile(const Segments& segments)
      : columns_(columns_of(segments)), rows_(columns_.length()) {
    for (const line_segment_type& segment : segments) {
      for (int x = segment.first; x <= segment.last; ++x) {
        Interval& rows = rows_[x - columns_.first];
        // The first segment to reach a column sets its top and each later one its bottom, which
        // holds because rows ascend. White rows between two segments count as covered.
        rows = {rows.empty() ? segment.row : rows.first, segment.row};
      }
    }
  }

  Interval at(int x) const { return rows_[x - columns_.first]; }

  // The visitor gets the column counted from the profile's first one, not from the page's edge.
  // Gaps and thick columns are passed over.
  template <class Visitor>
  void for_thin_columns(int max_thickness, Visitor visit) const {
    for (int i = 0; i < count_of(rows_); ++i) {
      if (!rows_[i].empty() && rows_[i].length() <= max_thickness) visit(i, rows_[i]);
    }
  }

 private:
  Interval columns_;
  Vector<Interval> rows_;
};

// How far apart the places are at which a line reaches its top and its bottom.
int skew_distance(const Profile& profile, int max_thickness, Interval rows) {
  const auto mean_column = [&](auto reaches) {
    int64_t sum = 0;
    int count = 0;
    profile.for_thin_columns(max_thickness, [&](int column, Interval covered) {
      if (reaches(covered)) sum += column, ++count;
    });
    // The count cannot be 0: `rows` was built from the same thin columns, so at least one of them
    // reaches its top and one its bottom.
    return static_cast<int>((sum + count / 2) / count);
  };
  return std::abs(mean_column([&](Interval covered) { return covered.first <= rows.first + 1; }) -
                  mean_column([&](Interval covered) { return covered.last >= rows.last - 1; }));
}

std::optional<graphic_line_candidate_type> validate_line_candidate(
    Segments segments, const Crossings& crossings, int min_length,
    const find_lines_settings_type& settings) {
  if (columns_of(segments).length() < min_length) return std::nullopt;
  const int max_thickness = settings.max_line_thickness;
  const Profile profile(segments);
  // Only thin columns set the rows, so a letter that runs through the line does not make it look
  // tall. With no thin column the interval stays empty, all segments go, and the set is refused.
  Interval rows{INT_MAX, -1};
  profile.for_thin_columns(max_thickness, [&](int, Interval covered) {
    rows = {std::min(rows.first, covered.first), std::max(rows.last, covered.last)};
  });
  std::erase_if(segments, [&](const line_segment_type& s) { return !rows.contains(s.row); });
  if (segments.empty()) return std::nullopt;

  const Interval columns = columns_of(segments);
  int good = 0;
  int thickness = 0;
  for (int x = columns.first; x <= columns.last; ++x) {
    const Interval covered = profile.at(x);
    // Skips columns that are too thick or where a stroke crosses at the top or bottom row. A gap
    // is not skipped and counts as good.
    if (!covered.empty() &&
        (covered.length() > max_thickness || crossings.is_crossed(x, covered.first) ||
         crossings.is_crossed(x, covered.last))) {
      continue;
    }
    ++good;
    thickness = std::max(thickness, covered.length());
  }

  const int64_t length = columns.length();
  const int skew_rows = skew_distance(profile, max_thickness, rows) / kColumnsPerRowOfSkew;
  const bool mostly_thin = good >= min_length && good > settings.min_good_percent * length / 100;
  // With thickness 3 and 100 columns of skew, 3 + 100 / 20 = 8, so rows 10 to 17, a difference of
  // 7, still pass.
  const bool straight = thickness + skew_rows >= rows.last - rows.first;
  // Length 96 and a threshold of 10 allow (96 + 5) / 10 = 10 rows. A thickness of 12 passes if the
  // thickening radius is 1, as 12 - 2 = 10.
  const bool slender = (length + settings.aspect_thr / 2) / settings.aspect_thr >=
                       thickness - 2 * int64_t{std::max(0, settings.thicken_rad)};
  if (!mostly_thin || !straight || !slender) return std::nullopt;
  return graphic_line_candidate_type{std::move(segments),
                                     {columns.first, rows.first, columns.last, rows.last},
                                     thickness,
                                     length >= settings.min_line_length};
}

// `b` is a line of the other direction.
bool meet(const graphic_line_candidate_type& a, const graphic_line_candidate_type& b) {
  if (!rects_intersect(a.box.widened(kConnectorReach, kConnectorReach), b.box.transposed()))
    return false;
  const auto reaches = [](const line_segment_type& segment, int position) {
    return segment.first - kConnectorReach <= position &&
           position <= segment.last + kConnectorReach;
  };
  // The boxes of slanted lines can overlap where the lines themselves do not meet, so the segments
  // are compared too. A row of one direction is a column of the other.
  for (const line_segment_type& own : a.segments) {
    for (const line_segment_type& other : b.segments) {
      if (reaches(own, other.row) && reaches(other, own.row)) return true;
    }
  }
  return false;
}

}  // namespace

Candidates build_line_candidates(const Segments& segments, const Crossings& crossings,
                                 int min_length, const find_lines_settings_type& settings) {
  Candidates candidates;
  for (Segments& set : join_segments(segments)) {
    auto candidate = validate_line_candidate(std::move(set), crossings, min_length, settings);
    if (candidate) candidates.push_back(std::move(*candidate));
  }
  return candidates;
}

void flag_line_connectors(const Candidates& lines, int min_line_length, Candidates& crossing) {
  for (graphic_line_candidate_type& connector : crossing) {
    if (connector.keep) continue;
    Vector<Rect> met;
    for (const graphic_line_candidate_type& line : lines) {
      if (line.box.width() < min_line_length || !meet(line, connector)) continue;
      // The two long lines must share columns and lie near each other: with a minimum length of
      // 100, an earlier line ending at row 40 and one starting at row 130 are 90 apart, so the
      // connector is kept.
      connector.keep |= std::ranges::any_of(met, [&](const Rect& earlier) {
        return line.box.right >= earlier.left && earlier.right >= line.box.left &&
               line.box.top - earlier.bottom <= min_line_length;
      });
      met.push_back(line.box);
    }
  }
}

}  // namespace eqpx::graphiclines
