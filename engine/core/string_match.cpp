/*
 * Aligns two strings by dynamic programming and writes the result as edit symbols. CostTable holds
 * the least cost for each pair of prefixes; the matchers that use it differ in their costs and in
 * how they walk back from the last cell. Two of them collect the edits backwards and reverse them,
 * whereas match_strings_by_deletions marks the drops in both strings and then merges forwards.
 */
#include "engine/core/string_match.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/glyph_table.h"

namespace eqpx {
namespace {

constexpr int kMaxLengthDifference = 4;
// Two of these still add up within an int, and sum caps the result, so a forbidden step stays
// forbidden whatever follows.
constexpr int kForbidden = 1 << 29;

struct EditCosts {
  int drop_row;
  int drop_column;
  int mismatch;
};

// The least cost of aligning each prefix of one sequence (rows) with each prefix of another.
template <class Equal>
class CostTable {
 public:
  CostTable(int rows, int columns, EditCosts costs, Equal equal)
      : columns_(columns + 1), costs_(costs), equal_(equal), cells_((rows + 1) * columns_) {
    for (int i = 0; i <= rows; ++i) {
      // Cell (0, 0) is skipped and keeps its initial 0. Going row by row, each cell finds its
      // upper, left and diagonal neighbours ready.
      for (int j = i == 0; j <= columns; ++j) {
        cells_[i * columns_ + j] = std::min({by_pair(i, j), by_row(i, j), by_column(i, j)});
      }
    }
  }

  int at(int i, int j) const { return i < 0 || j < 0 ? kForbidden : cells_[i * columns_ + j]; }

  // Whether a cheapest way to (i, j) ends by pairing the two last elements, or by dropping one.
  bool ends_in_pair(int i, int j) const { return i > 0 && j > 0 && at(i, j) == by_pair(i, j); }
  bool ends_in_row_drop(int i, int j) const { return i > 0 && at(i, j) == by_row(i, j); }
  bool ends_in_column_drop(int i, int j) const { return j > 0 && at(i, j) == by_column(i, j); }

 private:
  static int sum(int a, int b) { return std::min(a + b, kForbidden); }
  int by_row(int i, int j) const { return sum(at(i - 1, j), costs_.drop_row); }
  int by_column(int i, int j) const { return sum(at(i, j - 1), costs_.drop_column); }
  int by_pair(int i, int j) const {
    if (i == 0 || j == 0) return kForbidden;
    return sum(at(i - 1, j - 1), equal_(i - 1, j - 1) ? 0 : costs_.mismatch);
  }

  size_t columns_;
  EditCosts costs_;
  Equal equal_;
  Vector<int> cells_;
};

auto byte_costs(std::string_view rows, std::string_view columns, EditCosts costs) {
  return CostTable(count_of(rows), count_of(columns), costs,
                   [=](int i, int j) { return rows[i] == columns[j]; });
}

StringMatch tally(String edits) {
  const auto count = [&](char edit) { return static_cast<int>(std::ranges::count(edits, edit)); };
  return {edits, count('I'), count('D'), count('S')};
}

using DropMask = Vector<bool>;

// The drops from `longer` that make drops plus mismatches least. Among equals the fewest drops win,
// then those that spare the later characters.
DropMask drops_from_longer(std::string_view longer, std::string_view shorter) {
  // A drop costs one more than a mismatch, and the unit exceeds the number of possible drops, so
  // these extras never outweigh a whole edit. For 5 bytes the unit is 6: one drop costs 7, two
  // mismatches 12. Skipping bytes of `shorter` is free here.
  const int unit = count_of(longer) + 1;
  const auto table = byte_costs(longer, shorter, {unit + 1, 0, unit});

  // Walks back along all cheapest alignments that agree with the choices so far.
  DropMask dropped(longer.size());
  Vector<bool> reached(shorter.size() + 1);
  reached.back() = true;
  for (int i = count_of(longer); i > 0; --i) {
    Vector<bool> if_kept(reached.size());
    Vector<bool> if_dropped(reached.size());
    // Downwards, because a column drop marks j - 1 in the same row, which must still be visited.
    for (int j = count_of(shorter); j >= 0; --j) {
      if (!reached[j]) continue;
      if (table.ends_in_column_drop(i, j)) reached[j - 1] = true;
      if (table.ends_in_pair(i, j)) if_kept[j - 1] = true;
      if (table.ends_in_row_drop(i, j)) if_dropped[j] = true;
    }
    // Dropped only if no cheapest alignment keeps it: from "aab" against "ab" the first 'a' goes,
    // not the second.
    dropped[i - 1] = std::ranges::count(if_kept, true) == 0;
    reached = dropped[i - 1] ? if_dropped : if_kept;
  }
  return dropped;
}

// The drops that fit `text` best to `kept`, again sparing the later characters.
DropMask drops_to_fit(std::string_view text, std::string_view kept) {
  // With column drops forbidden each byte of `kept` needs a partner, so `kept` must not be longer
  // than `text`.
  const auto table = byte_costs(text, kept, {0, kForbidden, 1});
  DropMask dropped(text.size());
  for (int i = count_of(text), j = count_of(kept); i > 0; --i) {
    dropped[i - 1] = !table.ends_in_pair(i, j);
    j -= !dropped[i - 1];
  }
  return dropped;
}

}  // namespace

StringMatch match_by_length(std::string_view first, std::string_view second) {
  // The common length counts as substituted even where bytes agree: "abc" against "a" gives 2
  // insertions and 1 substitution.
  const int excess = count_of(first) - count_of(second);
  return {
      {}, std::max(excess, 0), std::max(-excess, 0), std::min(count_of(first), count_of(second))};
}

std::optional<StringMatch> match_strings_by_deletions(std::string_view first,
                                                      std::string_view second) {
  if (std::abs(count_of(first) - count_of(second)) > kMaxLengthDifference) return std::nullopt;
  const bool swapped = first.size() < second.size();
  const std::string_view longer = swapped ? second : first;
  const std::string_view shorter = swapped ? first : second;

  const DropMask from_longer = drops_from_longer(longer, shorter);
  String kept;
  for (size_t i = 0; i < longer.size(); ++i) {
    if (!from_longer[i]) kept += longer[i];
  }
  const DropMask from_shorter = drops_to_fit(shorter, kept);

  String edits;
  for (size_t i = 0, j = 0; i < longer.size() || j < shorter.size();) {
    const bool skip_longer = i < longer.size() && from_longer[i];
    const bool skip_shorter = j < shorter.size() && from_shorter[j];
    if (skip_longer) edits += swapped ? 'D' : 'I', ++i;
    if (skip_shorter) edits += swapped ? 'I' : 'D', ++j;
    // Both strings have as many undropped bytes as `kept`, so neither index runs past its end.
    if (!skip_longer && !skip_shorter) edits += longer[i++] == shorter[j++] ? '.' : 'S';
  }
  return tally(std::move(edits));
}

StringMatch match_strings_by_difference(std::string_view first, std::string_view second) {
  const auto table = byte_costs(second, first, {1, 1, kForbidden});
  String edits;  // From the end.
  for (int i = count_of(second), j = count_of(first); i > 0 || j > 0;) {
    int deleted = 0;
    int added = 0;
    while ((i > 0 || j > 0) && !table.ends_in_pair(i, j)) {
      table.ends_in_row_drop(i, j) ? (--i, ++deleted) : (--j, ++added);
    }
    // The surplus goes in first so that it follows the substitutions once reversed: 3 added and 1
    // deleted give "SII".
    edits.append(std::abs(added - deleted), added > deleted ? 'I' : 'D');
    edits.append(std::min(added, deleted), 'S');
    // The hunk ended at an equal pair unless both strings are used up, so testing i is enough.
    if (i > 0) edits += '.', --i, --j;
  }
  std::ranges::reverse(edits);

  // A script that is longer than the longer string says less than the lengths do.
  StringMatch match = tally(edits);
  const int total = match.insertions + match.deletions + match.substitutions;
  if (first.size() != second.size() && total > std::max(count_of(first), count_of(second))) {
    // "abc" against "cdef" has the edits "II.DDD", 5 against a longer length of 4. The counts
    // become 0, 1 and 3 while `edits` stays, so the two then disagree.
    match = match_by_length(first, second);
    match.edits = std::move(edits);
  }
  return match;
}

StringMatch match_strings_by_edit_distance(std::string_view first, std::string_view second) {
  const SingleByteText rows = utf8_to_single_byte(second);
  const SingleByteText columns = utf8_to_single_byte(first);
  int i = count_of(rows.codes);
  int j = count_of(columns.codes);
  const CostTable table(i, j, {1, 1, 1}, [&](int row, int column) {
    return rows.codes[row] == columns.codes[column] && rows.marks[row] == columns.marks[column];
  });

  String edits;
  while (i > 0 || j > 0) {
    const int diagonal = table.at(i - 1, j - 1);
    const int up = table.at(i - 1, j);
    const int left = table.at(i, j - 1);
    // Ties go to the diagonal, where an unchanged cost means an equal pair. On the edges at()
    // gives kForbidden, which leaves the walk one way to go.
    if (std::min(left, up) >= diagonal) {
      edits += diagonal == table.at(i--, j--) ? '.' : 'S';
    } else if (up < left) {
      edits += 'D', --i;
    } else {
      edits += 'I', --j;
    }
  }
  std::ranges::reverse(edits);
  return tally(std::move(edits));
}

}  // namespace eqpx
