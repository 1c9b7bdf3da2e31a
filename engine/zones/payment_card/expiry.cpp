// Reads the expiry date of an embossed card: each pattern that the card's kind admits is fitted as
// a row of fixed-pitch cells, the cells are read, patterns share their best readings, and the
// date is picked by the month and year rules and the place of its separators.

#include <algorithm>
#include <cmath>

#include "engine/records/network_slots.h"
#include "engine/text/network/alphabets.h"
#include "engine/zones/common/band_skew.h"
#include "engine/zones/payment_card/card_checks.h"
#include "engine/zones/payment_card/card_zone.h"

namespace eqpx {
namespace {

// Cells in each pattern; the index is the pattern number used throughout and matches
// `ExpiryRequest::allowed`. Patterns 3 and 4 have the same length and are kept apart by blanking
// the columns of the first before the second is fitted.
constexpr int kPatternLengths[] = {14, 8, 11, 5, 5};
constexpr int kPatternCount = 5;
// A separator must score strictly above this to hold a date together.
constexpr double kSeparatorConfidence = 0.2;
// In degrees, like the limit below.
constexpr double kAngleStep = 0.05;
constexpr double kAngleLimit = 3;

// Edges and columns are in zone pixels. `cells` stays empty until read_pattern runs, and a fit
// that fails clears `allowed`, which the later steps test first.
struct Pattern {
  bool allowed = false;
  int length = 0;
  int start = 0;  // Zone columns.
  int end = 0;
  int band_top = 0;
  int band_bottom = 0;
  Vector<int> left, right;
  Vector<CellReading> cells;
};

struct Candidate {
  int pattern = -1;
  ExpiryDate date;
  std::array<Rect, 5> boxes{};
  // Counts characters that were read as something other than a digit; lower is better when
  // candidates compete.
  int penalty = 0;
};

// A slash in the place of a digit counts as no digit, just like the garbage label.
bool is_blank(char c) { return c == kGarbageLabel || c == '/'; }

// `to` is one past the last column, while the rectangle is inclusive. A failed crop gives an empty
// image.
Image crop_columns(ImageView image, int from, int to) {
  Image crop;
  if (failed(image_create_from_rect(image, {from, 0, to - 1, image.height() - 1}, crop))) return {};
  return crop;
}

// The columns of the zone that the grid's cells cover with a quarter pitch to spare, at whole
// bytes of the 1-bit images; empty when fewer than eight.
Interval grid_crop_columns(std::span<const int> grid, double pitch, int width) {
  int first = grid.front() - static_cast<int>(0.25 * pitch);
  // Rounds down to a multiple of eight, and the test also turns negative columns into 0. With
  // pitch 20 and a grid from 45 to 145 in a wide zone, the crop runs from 40 up to 152.
  first = first < 8 ? 0 : first & ~7;
  const int end = std::min(width, 8 * ((grid.back() + static_cast<int>(0.25 * pitch) + 7) / 8));
  return {first, end};  // `end` is one past the last.
}

// The skew and rows of the digits' band within the crop, by the voting search.
BandFound search_crop_band(const ExpiryRequest& request, const CardZone& zone,
                           const Image& contrast, const Image& bitonal, const Image& mask) {
  // Tries angles only within one step of the number's angle, clipped to the limit on either side.
  return search_band_skew_flagged(
      {.expected_height = zone.line_height,
       .distance = 25,
       .start = zone.margin,
       .length = zone.search_length,
       .angle_from = std::max(-kAngleLimit, request.base_angle - kAngleStep),
       .angle_to = std::min(kAngleLimit, request.base_angle + kAngleStep),
       .angle_step = kAngleStep},
      contrast, bitonal, mask);
}

// Cells of one pattern, from the grid over the zone's profile refined on its own crop.
void fit_pattern(const ExpiryRequest& request, CardZone& zone, std::span<int> profile,
                 Pattern& pattern) {
  // Works in two rounds: a grid over the profile of the whole zone picks the columns, then a
  // second grid over a profile taken along the skew of that crop sets the cells.
  const int cells = pattern.length, width = zone.box.width();
  const double pitch = request.pitch;
  const Vector<int> grid = fit_char_grid(cells, width, profile, pitch);
  // Without a grid the pattern is withdrawn, so it is neither read nor searched.
  if (grid.empty()) {
    pattern.allowed = false;
    return;
  }
  const Interval columns = grid_crop_columns(grid, pitch, width);
  if (columns.last - columns.first < 8) {
    pattern.allowed = false;
    return;
  }
  const Image contrast = crop_columns(zone.contrast, columns.first, columns.last);
  const Image bitonal = crop_columns(zone.bitonal, columns.first, columns.last);
  const Image mask = crop_columns(zone.mask, columns.first, columns.last);
  const BandFound band = search_crop_band(request, zone, contrast, bitonal, mask);
  zone.angle = band.angle;
  // Rows by which the band drops from the zone's first column to the crop's.
  const int shift = static_cast<int>(std::tan(band.angle * kPi / 180) * columns.first + 0.5);
  // The band profiles count `margin` rows above the zone, so these are taken off to get image
  // rows.
  const int crop_top = band.top - zone.margin, crop_bottom = band.bottom - zone.margin;
  const ColumnProfile own = skewed_band_column_profile(
      crop_top, crop_bottom + 1, band.angle * kPi / 180, contrast, mask, MaskUse::kFlagged);
  // Moves the band back along the skew to the zone's first column. At 1 degree and a crop starting
  // at column 400 the shift is 7 rows.
  const int top = crop_top - shift, bottom = crop_bottom - shift;
  // Leaves some room around the digits, more below than above: for a line height of 30, 2 rows on
  // top and 5 at the bottom.
  pattern.band_top = top - zone.line_height / 15;
  pattern.band_bottom = bottom + zone.line_height / 6;

  // The first grid in crop columns; it bounds the second fit and stands in for it if that one
  // finds nothing.
  Vector<int> shifted(cells + 1);
  for (int boundary = 0; boundary <= cells; ++boundary) {
    shifted[boundary] = grid[boundary] - columns.first;
  }
  const int span = std::min(shifted[cells], count_of(own.smoothed));
  Vector<int> refit = fit_char_grid(cells, span, own.smoothed, pitch);
  if (refit.empty()) refit = shifted;
  // The band height serves as the width limit, so cells are trimmed until they are narrower than
  // the band is high.
  const CellEdges edges = refine_char_cells(cells, bottom - top, own.smoothed, refit);
  pattern.left.resize(cells), pattern.right.resize(cells);
  for (int cell = 0; cell < cells; ++cell) {
    // Back from crop columns to zone columns, where cells of different patterns can be compared.
    pattern.left[cell] = edges.left[cell] + columns.first;
    pattern.right[cell] = edges.right[cell] + columns.first;
  }
  pattern.start = pattern.left.front();
  pattern.end = pattern.right.back();
}

void read_pattern(CardZone& zone, Pattern& pattern) {
  // Needs the angle that fitting left in the zone, so reading comes after fitting.
  const double slope = slope_of(zone.angle);
  pattern.cells.resize(pattern.length);
  for (int i = 0; i < pattern.length; ++i) {
    const Rect box =
        cell_box(pattern.band_top, pattern.band_bottom, pattern.left[i], pattern.right[i], slope);
    pattern.cells[i] = read_cell(char_slot::kEmbossedExpiry, zone.gray, box);
  }
}

// Patterns cover the same print with different grids, so a cell can take over a surer reading of
// the same spot. It works in place: a cell that was improved can in turn improve cells of later
// patterns.
void share_readings(std::array<Pattern, kPatternCount>& patterns) {
  for (Pattern& p : patterns) {
    if (!p.allowed || p.cells.empty()) continue;
    for (CellReading& cell : p.cells) {
      for (const Pattern& other : patterns) {
        if (&other == &p || !other.allowed || other.cells.empty()) continue;
        for (const CellReading& theirs : other.cells) {
          // The boxes must nearly coincide in rows and overlap well in columns. Garbage is never
          // passed on, however confident it is.
          if (interval_overlap_ratio(cell.box.columns(), theirs.box.columns()) > 0.6 &&
              interval_overlap_ratio(cell.box.rows(), theirs.box.rows()) > 0.9 &&
              theirs.conf > cell.conf && theirs.best != kGarbageLabel) {
            // Copies the whole reading, box included, so the next comparisons use the new box and
            // confidence.
            cell = theirs;
          }
        }
      }
    }
  }
}

// `i + 1` must be a valid cell.
CharPair pair_at(const Pattern& p, int i) {
  return {{p.cells[i].best, p.cells[i + 1].best},
          {p.cells[i].second, p.cells[i + 1].second},
          {p.cells[i].conf, p.cells[i + 1].conf}};
}

// A date at window w of the pattern: month at w, separator at w + 2 (and w + 5), year after.
std::optional<Candidate> date_at(const ExpiryRequest& request, const Pattern& p, int pattern, int w,
                                 bool eight) {
  const int year_at = eight ? w + 6 : w + 3;
  const CheckedPair month = check_expiry_month(pair_at(p, w));
  const CheckedPair year =
      check_expiry_year(request.settings.card.valid_exp_year_start,
                        request.settings.card.valid_exp_year_stop, pair_at(p, year_at));
  const CellReading& slash = p.cells[w + 2];
  // The separator has to be the best choice; unlike the digits, it gets no second chance.
  if (!month.valid || !year.valid || slash.best != '/' || slash.conf <= kSeparatorConfidence) {
    return std::nullopt;
  }
  double slash_conf = slash.conf;
  if (eight) {
    const CellReading& other = p.cells[w + 5];
    if (other.best != '/' || other.conf <= kSeparatorConfidence) return std::nullopt;
    // Either separator may vouch for the date, so the surer one sets the confidence.
    slash_conf = std::max(slash_conf, other.conf);
  }
  Candidate c{pattern};
  c.date.text = {month.text[0], month.text[1], '/', year.text[0], year.text[1]};
  c.date.conf = {month.conf[0], month.conf[1], slash_conf, year.conf[0], year.conf[1]};
  c.date.valid = c.date.month_valid = c.date.year_valid = true;
  const int cells[] = {w, w + 1, w + 2, year_at, year_at + 1};
  for (int k = 0; k < 5; ++k) c.boxes[k] = p.cells[cells[k]].box;
  // A date can pass on second choices alone. A month read as "/5" whose first second choice is '0'
  // becomes "05" and costs one point.
  for (int k : {w, w + 1, year_at, year_at + 1}) c.penalty += is_blank(p.cells[k].best);
  return c;
}

std::optional<Candidate> find_candidate(const ExpiryRequest& request, const Pattern& p, int k) {
  const int n = p.length;
  // Only the patterns of 14 and 8 cells can hold an eight-character date, and it is tried before
  // the short form.
  if (k <= 1) {
    // Windows run from right to left, so the rightmost date in the pattern wins.
    for (int w = n - 8; w >= 0; --w) {
      if (auto c = date_at(request, p, k, w, true)) return c;
    }
  }
  // The first pass accepts only windows without garbage in their five cells. The second drops that
  // demand, so a clean window further left is preferred to a doubtful one on the right.
  for (int pass = 0; pass < 2; ++pass) {
    for (int w = n - 5; w >= 0; --w) {
      if (pass == 0) {
        bool garbage = false;
        for (int i = w; i < w + 5; ++i) garbage |= p.cells[i].best == kGarbageLabel;
        if (garbage) continue;
      }
      if (auto c = date_at(request, p, k, w, false)) return c;
    }
  }
  return std::nullopt;
}

// With no candidate: the date that the checks build from the patterns of one date, with "GG" for a
// part that fails.
std::optional<Candidate> fallback_date(const ExpiryRequest& request,
                                       std::array<Pattern, kPatternCount>& patterns) {
  const payment_card_settings_type& card = request.settings.card;
  std::array<std::optional<Candidate>, kPatternCount> built;
  // In these patterns the date starts at cell 0, so no window has to be searched.
  for (int k : {1, 3, 4}) {
    Pattern& p = patterns[k];
    // Guards the fixed indices below, which reach cell 7 or cell 4.
    if (!p.allowed || count_of(p.cells) < (k == 1 ? 8 : 5)) continue;
    String best, second;
    Vector<double> conf;
    for (const CellReading& cell : p.cells) {
      best.push_back(cell.best), second.push_back(cell.second), conf.push_back(cell.conf);
    }
    best[2] = second[2] = '/';
    if (k == 1) best[5] = second[5] = '/';
    Candidate c{k};
    // The result is not needed here: `c.date` carries the flags, and a date with one valid half is
    // still of use below.
    check_expiry_date(card.valid_exp_year_start, card.valid_exp_year_stop, k == 1 ? 8 : 5, best,
                      second, conf, c.date);
    const int year_at = k == 1 ? 6 : 3;
    const int cells[] = {0, 1, 2, year_at, year_at + 1};
    for (int i = 0; i < 5; ++i) c.boxes[i] = p.cells[cells[i]].box;
    for (int i = 0; i < 5; ++i) c.penalty += p.cells[i].best == kGarbageLabel;
    built[k] = c;
  }
  std::optional<Candidate> chosen;
  for (const auto& c : built) {
    // Among complete dates the fewest garbage cells win, and a tie keeps the lower pattern number.
    if (c && c->date.valid && (!chosen || c->penalty < chosen->penalty)) chosen = c;
  }
  if (chosen) return chosen;
  for (const auto& c : built) {
    // With no complete date, the one whose year ends furthest right is taken.
    if (c && (!chosen || c->boxes[4].right > chosen->boxes[4].right)) chosen = c;
  }
  if (!chosen) return std::nullopt;
  ExpiryDate& date = chosen->date;
  for (const auto& other : built) {
    // Parts are borrowed only from a pattern whose year ends at the same column, as a sign that
    // both cover the same print.
    if (!other || other->pattern == chosen->pattern ||
        other->boxes[4].right != chosen->boxes[4].right) {
      continue;
    }
    if (!date.month_valid && other->date.month_valid) {
      std::copy_n(other->date.text.begin(), 2, date.text.begin());
      date.month_valid = true;
    }
    if (!date.year_valid && other->date.year_valid) {
      std::copy_n(other->date.text.begin() + 3, 2, date.text.begin() + 3);
      date.year_valid = true;
    }
  }
  // Replaces the check's made-up fallback digits, so that an unread part can't pass for a reading.
  if (!date.month_valid) date.text[0] = date.text[1] = kGarbageLabel;
  if (!date.year_valid) date.text[3] = date.text[4] = kGarbageLabel;
  return chosen;
}

}  // namespace

Status read_card_expiry(const ExpiryRequest& request, CardZone& zone, ExpiryReading& reading) {
  reading = {};
  std::array<Pattern, kPatternCount> patterns;
  // A copy, because blanking columns for the last pattern must not alter the zone's own profile.
  Vector<int> profile = zone.profile.smoothed;
  const int width = zone.box.width();
  for (int k = 0; k < kPatternCount; ++k) {
    Pattern& p = patterns[k];
    p.length = kPatternLengths[k];
    // The zone must be at least as wide as the row of cells, rounded as in fit_char_grid.
    p.allowed = request.allowed[k] && width >= static_cast<int>(p.length * request.pitch + 0.5);
    if (!p.allowed) continue;
    // Relies on pattern 3 being fitted before pattern 4. With its columns emptied, pattern 4 is
    // drawn to ink elsewhere. If pattern 3 was withdrawn, its columns mean nothing and the profile
    // stays whole.
    if (k == 4 && patterns[3].allowed) {
      for (int x = std::max(patterns[3].start, 0); x <= std::min(patterns[3].end, width - 1); ++x) {
        profile[x] = 0;
      }
    }
    fit_pattern(request, zone, profile, p);
  }
  // Without recognition the fit still updates the zone's angle, and the reading stays empty.
  if (!request.settings.perform_recognition) return Status::kOk;
  for (Pattern& p : patterns) {
    if (p.allowed) read_pattern(zone, p);
  }
  // Needs all patterns read, and must come before the search, which judges the shared readings.
  share_readings(patterns);

  std::optional<Candidate> chosen;
  Vector<Candidate> candidates;
  for (int k = 0; k < kPatternCount; ++k) {
    if (!patterns[k].allowed) continue;
    if (auto c = find_candidate(request, patterns[k], k)) candidates.push_back(*c);
  }
  if (!candidates.empty()) {
    // Candidates with the lowest penalty compete by position: with penalties 0, 1 and 0, the first
    // and third are compared and the one ending further right wins.
    const int fewest = std::ranges::min_element(candidates, {}, &Candidate::penalty)->penalty;
    for (const Candidate& c : candidates) {
      if (c.penalty > fewest) continue;
      if (!chosen || c.boxes[4].right > chosen->boxes[4].right) chosen = c;
    }
  } else {
    chosen = fallback_date(request, patterns);
  }
  // Finding no date is not an error; the caller learns it from `found`.
  if (!chosen) return Status::kOk;
  // Also set for a fallback date, whose month or year may consist of garbage labels.
  reading.found = true;
  reading.text.assign(chosen->date.text.begin(), chosen->date.text.end());
  reading.conf = chosen->date.conf;
  reading.boxes = chosen->boxes;
  return Status::kOk;
}

}  // namespace eqpx
