/*
 * Works on plain spans and image views and keeps no state between calls. The mask marking finds
 * the connected regions once, then lets four passes OR their class bits into the mask. The cell
 * functions form a chain: fit_char_grid returns boundaries, and refine_char_cells turns them into
 * a left and a right edge for each cell. The date checks share one template that swaps in second
 * choices until a rule accepts the pair, and check_expiry_date joins a month and a year from it.
 * The prefix list that is parsed here is the input of the prefix scoring.
 */
#include "engine/zones/payment_card/card_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/imaging/bitonal/regions.h"
#include "engine/zones/common/band_profiles.h"

namespace eqpx {
namespace {

// Stands for a side where no other region shares columns with this one; it is far larger than a
// band, so that side counts as free.
constexpr int kNoSpace = 999999;

// Box edges are inclusive. Clipping lets callers pass boxes grown past the image, and OR keeps the
// bits already set, so one pixel can carry several classes.
void mark(MutableImageView mask, Rect box, uint8_t bit) {
  box = box.clipped_to(mask.bounds());
  for (int y = box.top; y <= box.bottom; ++y) {
    uint8_t* row = mask.row(y);
    for (int x = box.left; x <= box.right; ++x) row[x] |= bit;
  }
}

Rect widened_columns(const Rect& box, int top, int bottom) {
  return {box.left - 2, top, box.right + 2, bottom};
}

bool overlap_horizontally(const Rect& a, const Rect& b) {
  return interval_overlap_ratio(a.columns(), b.columns()) > 0;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A second choice gets at most what the best choice left over: 0.9 becomes 0.1, while 0.3 stays
// 0.3. The result is never above 0.5.
double weakened(double conf) { return std::min(conf, 1 - conf); }

// The tries of the checks: the best pair; the two mixed pairs, the one that keeps the more
// confident best character first; the second choices.
template <class Valid>
CheckedPair check_pair(const CharPair& pair, Valid valid, std::array<char, 2> fallback) {
  // A true flag takes the second choice at that position and weakens its confidence; a false flag
  // keeps the best character as read.
  const auto make = [&](bool first_second, bool second_second) {
    CheckedPair c;
    c.text = {first_second ? pair.second[0] : pair.best[0],
              second_second ? pair.second[1] : pair.best[1]};
    c.conf = {first_second ? weakened(pair.conf[0]) : pair.conf[0],
              second_second ? weakened(pair.conf[1]) : pair.conf[1]};
    c.valid = valid(c.text);
    return c;
  };
  // With confidences 0.9 and 0.4 the first character is kept and the second one is swapped first.
  // On a tie the first is kept too.
  const bool keep_first = pair.conf[0] >= pair.conf[1];
  const CheckedPair tries[] = {
      make(false, false), keep_first ? make(false, true) : make(true, false),
      keep_first ? make(true, false) : make(false, true), make(true, true)};
  // The array order is the preference, so the first valid try wins even if a later one would be
  // valid as well.
  for (const CheckedPair& c : tries) {
    if (c.valid) return c;
  }
  // The fallback text may look like a proper reading; only the false flag and the zero confidences
  // tell it apart.
  return {fallback, {0, 0}, false};
}

}  // namespace

namespace {

// The regions of the expiry zone, measured against its text line's height in pixels.
struct RegionMarking {
  // A reference, so the list must outlive the marking.
  const region_list_type& regions;
  MutableImageView mask;
  int line_height;

  int mask_height() const { return mask.height(); }
  void mark_grown(const Rect& box, uint8_t bit) const { mark(mask, box.widened(2, 2), bit); }
};

// A character's width lies between these multiples of the line height.
bool digit_wide(int width, int line_height) {
  // At a line height of 20, widths from 23 to 36 pass.
  return width > 1.1 * line_height && width < 1.85 * line_height;
}

void clear_all_but_lines(MutableImageView mask) {
  for (int y = 0; y < mask.height(); ++y) {
    uint8_t* row = mask.row(y);
    for (int x = 0; x < mask.width(); ++x) {
      // Tests for equality, not for the bit: a byte that mixes kLineMask with class bits is
      // cleared too.
      if (row[x] != kLineMask) row[x] = 0;
    }
  }
}

// The first two regions, one above the other, of about the same digit-like width.
void mark_first_stacked_pair(const RegionMarking& marking) {
  const region_list_type& regions = marking.regions;
  const int count = count_of(regions);
  // The search follows the order of the region list and stops at the first match, so at most one
  // pair is marked.
  for (int upper = 0; upper + 1 < count; ++upper) {
    const int upper_width = regions[upper].width();
    if (!digit_wide(upper_width, marking.line_height)) continue;
    for (int lower = upper + 1; lower < count; ++lower) {
      const int lower_width = regions[lower].width();
      // Needs no upper limit of its own, since the comparison with the upper width below bounds
      // it: against a width of 30, 35 passes (5 < 5.25) and 36 fails (6 > 5.4).
      if (!(lower_width > 1.1 * marking.line_height)) continue;
      if (interval_overlap_ratio(regions[upper].columns(), regions[lower].columns()) > 0.85 &&
          std::abs(upper_width - lower_width) < 0.15 * std::max(upper_width, lower_width)) {
        marking.mark_grown(regions[upper], region_class::kPair);
        marking.mark_grown(regions[lower], region_class::kPair);
        return;
      }
    }
  }
}

void mark_shapes(const RegionMarking& marking) {
  const int line_height = marking.line_height;
  for (const region_type& region : marking.regions) {
    const int width = region.width(), height = region.height();
    if (width > 2 * line_height && height < 1.5 * line_height) {
      marking.mark_grown(region, region_class::kWide);
    }
    // A region 30 wide passes at a height of 20 and fails at 26. No region is both wide and
    // digit-shaped, because digit widths end at 1.85 line heights.
    if (digit_wide(width, line_height) && 0.55 * width <= height && height <= 0.8 * width) {
      marking.mark_grown(region, region_class::kDigitShaped);
    }
  }
}

// Marks the regions that `selected` picks, over the rows that `rows` gives, when there are five
// or more of them: a row of characters rather than a stray mark.
template <class Selected, class Rows>
void mark_if_five(const RegionMarking& marking, Selected selected, Rows rows, uint8_t bit) {
  // Holds pointers into the region list, which stays unchanged during marking.
  Vector<const region_type*> chosen;
  for (const region_type& region : marking.regions) {
    if (selected(region)) chosen.push_back(&region);
  }
  if (chosen.size() < 5) return;
  for (const region_type* region : chosen) {
    const auto [top, bottom] = rows(*region);
    mark(marking.mask, widened_columns(*region, top, bottom), bit);
  }
}

// Rows of regions cut by the zone's bottom or top edge.
void mark_edge_rows(const RegionMarking& marking) {
  const int height = marking.mask_height();
  const double small = 0.65 * marking.line_height;
  // Grows by two rows toward the cut edge only and keeps the far side, clamped to the mask.
  const auto grown_down = [&](const region_type& region) {
    return std::pair{std::max(0, region.top), std::min(height - 1, region.bottom + 2)};
  };
  const auto grown_up = [&](const region_type& region) {
    return std::pair{std::max(0, region.top - 2), std::min(height - 1, region.bottom)};
  };
  // Regions that start within the last seven rows: in a zone 60 rows high, tops from 53 on.
  mark_if_five(
      marking, [&](const region_type& region) { return height - region.top < 8; }, grown_down,
      region_class::kAtBottom);
  mark_if_five(
      marking,
      [&](const region_type& region) {
        // Short regions that reach the last five rows but start above those of the previous rule,
        // so the two rules never pick the same region.
        return height - region.bottom <= 5 && region.height() < small && height - region.top > 7;
      },
      grown_down, region_class::kAtEdge);
  mark_if_five(
      marking,
      [&](const region_type& region) {
        // The mirror case at the top: short regions that start in the first six rows and extend
        // below row 7.
        return region.top <= 5 && region.height() < small && region.bottom > 7;
      },
      grown_up, region_class::kAtEdge);
}

// Bands inside a region along its top and bottom where no other region comes near.
void mark_free_bands(const RegionMarking& marking) {
  const int height = marking.mask_height();
  const int band = marking.line_height / 3;
  for (const region_type& region : marking.regions) {
    // Regions of three rows or fewer are too thin to hold a band.
    if (region.bottom - region.top <= 2) continue;
    int above = kNoSpace, below = kNoSpace;
    for (const region_type& other : marking.regions) {
      // Only regions sharing columns can crowd this one; the address comparison keeps it from
      // being its own neighbour.
      if (&other == &region || !overlap_horizontally(region, other)) continue;
      if (other.bottom < region.top) above = std::min(above, region.top - other.bottom);
      // A neighbour that straddles the top edge leaves no space. The zero survives later gaps,
      // because they are taken in with min.
      if (other.top < region.top && other.bottom >= region.top) above = 0;
      if (other.top > region.bottom) below = std::min(below, other.top - region.bottom);
      if (other.top <= region.bottom && other.bottom > region.bottom) below = 0;
    }
    // With a line height of 24 the band is 8, so a gap of 9 rows is free and one of 8 is not. A
    // region on rows 10 to 40 then gets its top band on rows 9 to 18.
    if (above > band) {
      mark(marking.mask,
           {region.left, std::max(0, region.top - 1), region.right,
            std::min(height - 1, region.top + band)},
           region_class::kTopBand);
    }
    if (below > band) {
      mark(marking.mask,
           {region.left, std::max(0, region.bottom - band), region.right,
            std::min(height - 1, region.bottom + 1)},
           region_class::kBottomBand);
    }
  }
}

}  // namespace

Status mark_region_classes(int line_height, MutableImageView mask, ImageView bitonal) {
  region_list_type regions;
  EQPX_TRY(find_connected_regions(bitonal, regions));
  // Must come before the passes, which only add bits and would otherwise mix with the classes of
  // an earlier run. No pass looks at the bits of another, so their own order is free.
  clear_all_but_lines(mask);
  const RegionMarking marking{regions, mask, line_height};
  mark_first_stacked_pair(marking);
  mark_shapes(marking);
  mark_edge_rows(marking);
  mark_free_bands(marking);
  return Status::kOk;
}

Vector<int> fit_char_grid(int cells, int width, std::span<const int> profile, double pitch) {
  // The rounded row width, held below `width` so that more than one start can be tried. `profile`
  // must hold at least `width` columns.
  const int span = std::min(static_cast<int>(cells * pitch + 0.5), width - 1);
  Vector<int> best_boundaries, boundaries(cells + 1);
  double best = -999999;
  for (int start = 0; start + span <= width; ++start) {
    int64_t score = 0;
    // Ink under the whole row counts for a start; the ink at its boundaries is charged against it
    // below.
    for (int x = start; x < start + span; ++x) score += profile[x];
    bool fits = true;
    for (int boundary = 0; boundary <= cells && fits; ++boundary) {
      // Each boundary may move a quarter pitch either way: with pitch 20 and start 10, boundary 2
      // is looked for in columns 45 to 54. The limits 1 and width - 2 keep the three-column sum
      // inside the profile.
      const int from = std::max(1, start + static_cast<int>(boundary * pitch - pitch / 4));
      const int to = std::min(width - 2, start + static_cast<int>(pitch / 4 + boundary * pitch));
      int64_t lowest = -1;
      for (int x = from; x < to; ++x) {
        const int64_t sum = int64_t{profile[x - 1]} + profile[x] + profile[x + 1];
        // A strict comparison, so the leftmost of equally faint columns is kept.
        if (lowest < 0 || sum < lowest) lowest = sum, boundaries[boundary] = x;
      }
      // No column was left in the window, as happens at the ends of the profile, so this start is
      // dropped.
      if (lowest < 0) fits = false;
      // Boundary ink weighs seven times: a faintest sum of 10 costs 70. A row with clear gaps thus
      // beats a darker one whose boundaries cut through strokes.
      score -= 7 * std::max<int64_t>(lowest, 0);
    }
    // `boundaries` is reused from start to start and copied only when all of its entries were set
    // anew. Equal scores keep the leftmost start.
    if (fits && score > best) best = static_cast<double>(score), best_boundaries = boundaries;
  }
  return best_boundaries;
}

CellEdges refine_char_cells(int cells, int max_width, std::span<const int> profile,
                            std::span<const int> boundaries) {
  // `boundaries` must hold cells + 1 entries. Each inner boundary serves two cells: a walk to the
  // right gives the left edge of cell k, a walk to the left the right edge of cell k - 1.
  CellEdges edges{Vector<int>(cells), Vector<int>(cells)};
  const int width = count_of(profile);
  const auto around = [&](int column) {
    int64_t sum = 0;
    for (int x = std::max(column - 1, 0); x <= std::min(column + 1, width - 1); ++x) {
      sum += profile[x];
    }
    return sum;
  };
  // Walks from a boundary by `step` over columns no darker than `threshold`, within a quarter
  // of the cell.
  const auto walk = [&](int boundary, int cell, int step, int64_t threshold) {
    int edge = boundary;
    // Cells of seven columns or fewer keep their boundaries, as there is nothing to spare.
    if (cell <= 7) return edge;
    const auto inside = [&](int column) { return step > 0 ? column < width : column >= 0; };
    // For a cell of 20 columns the limit is 5, so an edge moves by 4 at most.
    while (inside(edge + step) && around(edge + step) <= threshold &&
           std::abs(edge + step - boundary) < cell / 4) {
      edge += step;
    }
    return edge;
  };
  for (int k = 0; k <= cells; ++k) {
    const int64_t faintest = around(boundaries[k]);
    // Allows a little more ink than at the boundary, with a floor for nearly empty gaps. With
    // `max_width` 30, a faintest sum of 200 gives 210 (5 percent), and one of 40 gives 49 (the
    // floor of 9).
    const int64_t threshold = faintest + std::max<int64_t>(5 * faintest / 100, 3 * max_width / 10);
    if (k < cells)
      edges.left[k] = walk(boundaries[k], boundaries[k + 1] - boundaries[k], 1, threshold);
    if (k > 0)
      edges.right[k - 1] = walk(boundaries[k], boundaries[k] - boundaries[k - 1], -1, threshold);
  }
  for (int k = 0; k < cells; ++k) {
    int& left = edges.left[k];
    int& right = edges.right[k];
    // Stops once the edges are less than `max_width` apart. A limit of zero or below turns
    // trimming off, since it would push the edges past each other.
    while (right - left >= max_width && max_width > 0) {
      // The side with less ink gives way, the right one on a tie. Clamping covers edges that lie
      // outside the profile.
      const int at_left = profile[std::clamp(left, 0, width - 1)];
      const int at_right = profile[std::clamp(right, 0, width - 1)];
      (at_left < at_right ? ++left : --right);
    }
  }
  return edges;
}

CheckedPair check_expiry_month(const CharPair& pair) {
  return check_pair(pair,
                    [](std::array<char, 2> t) {
                      // The range test below still has to reject 00 and 13 to 19. For example,
                      // best "72" with second choices "13" and confidences 0.6 and 0.9 fails as
                      // 72, then passes as 12 with 0.4 and 0.9.
                      if (!(t[0] == '0' || t[0] == '1') || !is_digit(t[1])) return false;
                      const int month = (t[0] - '0') * 10 + (t[1] - '0');
                      return month >= 1 && month <= 12;
                    },
                    {'1', '1'});
}

CheckedPair check_expiry_year(int first, int last, const CharPair& pair) {
  // The fallback is the middle of the valid range: 2010 to 2030 gives "20".
  const int middle = (first + last) / 2 % 100;
  return check_pair(pair,
                    [&](std::array<char, 2> t) {
                      if (!is_digit(t[0]) || !is_digit(t[1])) return false;
                      const int two = (t[0] - '0') * 10 + (t[1] - '0');
                      // Two digits up to 80 fall in the 2000s and the rest in the 1900s, so 80 is
                      // 2080 and 81 is 1981.
                      const int year = two <= 80 ? 2000 + two : 1900 + two;
                      return year >= first && year <= last;
                    },
                    {static_cast<char>('0' + middle / 10), static_cast<char>('0' + middle % 10)});
}

bool check_expiry_date(int first, int last, int type, std::string_view best,
                       std::string_view second, std::span<const double> conf, ExpiryDate& date) {
  // Any other type leaves `date` untouched. For these two it is filled even when the result is
  // false, so a caller can still use the half that passed.
  if (type != 5 && type != 8) return false;
  // The eight-character form has its year at 6 and 7; characters 3 and 4 are not looked at. The
  // inputs must reach year_at + 1.
  const int year_at = type == 5 ? 3 : 6;
  const auto pair_at = [&](int i) {
    return CharPair{{best[i], best[i + 1]}, {second[i], second[i + 1]}, {conf[i], conf[i + 1]}};
  };
  const CheckedPair month = check_expiry_month(pair_at(0));
  const CheckedPair year = check_expiry_year(first, last, pair_at(year_at));
  date.text = {month.text[0], month.text[1], '/', year.text[0], year.text[1]};
  date.conf = {month.conf[0], month.conf[1], 1.0, year.conf[0], year.conf[1]};
  if (month.valid) date.conf[2] = type == 5 ? conf[2] : std::max(conf[2], conf[5]);
  date.month_valid = month.valid;
  date.year_valid = year.valid;
  date.valid = month.valid && year.valid;
  return date.valid;
}

Vector<std::array<char, 4>> parse_prefix_list(std::string_view text) {
  String cleaned;
  for (char c : text) {
    if (c != ' ') cleaned.push_back(c);
  }
  Vector<std::array<char, 4>> prefixes;
  // Views `cleaned`, which must not change while the loop runs.
  std::string_view rest = cleaned;
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    // Missing positions stay wild and extra characters are dropped: "51, 4" gives "51**" and
    // "4***". Empty text gives a single "****", so the list is never empty.
    std::array<char, 4> prefix{'*', '*', '*', '*'};
    for (size_t i = 0; i < std::min<size_t>(item.size(), 4); ++i) prefix[i] = item[i];
    prefixes.push_back(prefix);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return prefixes;
}

void apply_issuer_prefix(std::span<const std::array<char, 4>> prefixes,
                         std::span<const std::span<const double>> scores, std::string_view alphabet,
                         const PositionChoices& choices) {
  // `prefixes` must not be empty, because the winner is looked up without a further test.
  int winner = 0;
  double best = 0;
  for (int p = 0; p < count_of(prefixes); ++p) {
    double sum = 0;
    for (int j = 0; j < 4 && j < count_of(scores); ++j) {
      const std::span<const double> position = scores[j];
      if (position.empty()) continue;
      // A wildcard earns the top score of its position, so it never scores below a fixed digit
      // there.
      if (prefixes[p][j] == '*') {
        sum += *std::ranges::max_element(position);
      } else if (const size_t at = alphabet.find(prefixes[p][j]);
                 at != std::string_view::npos && at < position.size()) {
        sum += position[at];
      }
    }
    // The first prefix is taken whatever its sum, and later ones must beat it, so ties go to the
    // earlier entry.
    if (p == 0 || sum > best) best = sum, winner = p;
  }
  for (int j = 0; j < 4 && j < count_of(choices.best); ++j) {
    const char c = prefixes[winner][j];
    // Wildcard positions keep their reading and confidence; only fixed digits are forced.
    if (c == '*') continue;
    const char previous_third = choices.third[j];
    choices.best[j] = c;
    choices.second[j] = c == '9' ? '8' : static_cast<char>(c + 1);
    choices.third[j] = previous_third < '9' ? static_cast<char>(choices.second[j] + 1)
                                            : static_cast<char>(choices.second[j] - 1);
    choices.conf[j] = 1.0;
  }
}

}  // namespace eqpx
