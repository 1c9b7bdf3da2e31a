#include "engine/zones/payment_card/card_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/imaging/bitonal/regions.h"
#include "engine/zones/common/band_profiles.h"

namespace eqpx {
namespace {

constexpr int kNoSpace = 999999;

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

double weakened(double conf) { return std::min(conf, 1 - conf); }

// The tries of the checks: the best pair; the two mixed pairs, the one that keeps the more
// confident best character first; the second choices.
template <class Valid>
CheckedPair check_pair(const CharPair& pair, Valid valid, std::array<char, 2> fallback) {
  const auto make = [&](bool first_second, bool second_second) {
    CheckedPair c;
    c.text = {first_second ? pair.second[0] : pair.best[0],
              second_second ? pair.second[1] : pair.best[1]};
    c.conf = {first_second ? weakened(pair.conf[0]) : pair.conf[0],
              second_second ? weakened(pair.conf[1]) : pair.conf[1]};
    c.valid = valid(c.text);
    return c;
  };
  const bool keep_first = pair.conf[0] >= pair.conf[1];
  const CheckedPair tries[] = {
      make(false, false), keep_first ? make(false, true) : make(true, false),
      keep_first ? make(true, false) : make(false, true), make(true, true)};
  for (const CheckedPair& c : tries) {
    if (c.valid) return c;
  }
  return {fallback, {0, 0}, false};
}

}  // namespace

Status mark_region_classes(int h, MutableImageView mask, ImageView bitonal) {
  region_list_type regions;
  EQPX_TRY(find_connected_regions(bitonal, regions));
  for (int y = 0; y < mask.height(); ++y) {
    uint8_t* row = mask.row(y);
    for (int x = 0; x < mask.width(); ++x) {
      if (row[x] != kLineMask) row[x] = 0;
    }
  }
  const int height = mask.height();
  const auto grown = [](const Rect& box) { return box.widened(2, 2); };
  const int count = count_of(regions);
  bool paired = false;
  for (int i = 0; i + 1 < count && !paired; ++i) {
    const int wi = regions[i].width();
    if (!(wi > 1.1 * h && wi < 1.85 * h)) continue;
    for (int j = i + 1; j < count; ++j) {
      const int wj = regions[j].width();
      if (!(wj > 1.1 * h)) continue;
      if (interval_overlap_ratio(regions[i].columns(), regions[j].columns()) > 0.85 &&
          std::abs(wi - wj) < 0.15 * std::max(wi, wj)) {
        mark(mask, grown(regions[i]), region_class::kPair);
        mark(mask, grown(regions[j]), region_class::kPair);
        paired = true;
        break;
      }
    }
  }
  for (const region_type& region : regions) {
    const int w = region.width(), ht = region.height();
    if (w > 2 * h && ht < 1.5 * h) mark(mask, grown(region), region_class::kWide);
    if (w > 1.1 * h && w < 1.85 * h && 0.55 * w <= ht && ht <= 0.8 * w) {
      mark(mask, grown(region), region_class::kDigitShaped);
    }
  }
  const auto mark_if_five = [&](auto selected, auto rows, uint8_t bit) {
    Vector<const region_type*> chosen;
    for (const region_type& region : regions) {
      if (selected(region)) chosen.push_back(&region);
    }
    if (chosen.size() < 5) return;
    for (const region_type* region : chosen) {
      const auto [top, bottom] = rows(*region);
      mark(mask, widened_columns(*region, top, bottom), bit);
    }
  };
  mark_if_five([&](const region_type& r) { return height - r.top < 8; },
               [&](const region_type& r) {
                 return std::pair{std::max(0, r.top), std::min(height - 1, r.bottom + 2)};
               },
               region_class::kAtBottom);
  const double small = 0.65 * h;
  mark_if_five(
      [&](const region_type& r) {
        return height - r.bottom <= 5 && r.height() < small && height - r.top > 7;
      },
      [&](const region_type& r) {
        return std::pair{std::max(0, r.top), std::min(height - 1, r.bottom + 2)};
      },
      region_class::kAtEdge);
  mark_if_five(
      [&](const region_type& r) { return r.top <= 5 && r.height() < small && r.bottom > 7; },
      [&](const region_type& r) {
        return std::pair{std::max(0, r.top - 2), std::min(height - 1, r.bottom)};
      },
      region_class::kAtEdge);

  for (const region_type& r : regions) {
    if (r.bottom - r.top <= 2) continue;
    int above = kNoSpace, below = kNoSpace;
    for (const region_type& s : regions) {
      if (&s == &r || !overlap_horizontally(r, s)) continue;
      if (s.bottom < r.top) above = std::min(above, r.top - s.bottom);
      if (s.top < r.top && s.bottom >= r.top) above = 0;
      if (s.top > r.bottom) below = std::min(below, s.top - r.bottom);
      if (s.top <= r.bottom && s.bottom > r.bottom) below = 0;
    }
    if (above > h / 3) {
      mark(mask, {r.left, std::max(0, r.top - 1), r.right, std::min(height - 1, r.top + h / 3)},
           region_class::kTopBand);
    }
    if (below > h / 3) {
      mark(mask,
           {r.left, std::max(0, r.bottom - h / 3), r.right, std::min(height - 1, r.bottom + 1)},
           region_class::kBottomBand);
    }
  }
  return Status::kOk;
}

Vector<int> fit_char_grid(int n, int width, std::span<const int> p, double q) {
  const int d = std::min(static_cast<int>(n * q + 0.5), width - 1);
  Vector<int> best_boundaries, boundaries(n + 1);
  double best = -999999;
  for (int k = 0; k + d <= width; ++k) {
    int64_t score = 0;
    for (int c = k; c < k + d; ++c) score += p[c];
    bool fits = true;
    for (int l = 0; l <= n && fits; ++l) {
      const int from = std::max(1, k + static_cast<int>(l * q - q / 4));
      const int to = std::min(width - 2, k + static_cast<int>(q / 4 + l * q));
      int64_t lowest = -1;
      for (int c = from; c < to; ++c) {
        const int64_t sum = int64_t{p[c - 1]} + p[c] + p[c + 1];
        if (lowest < 0 || sum < lowest) lowest = sum, boundaries[l] = c;
      }
      if (lowest < 0) fits = false;
      score -= 7 * std::max<int64_t>(lowest, 0);
    }
    if (fits && score > best) best = static_cast<double>(score), best_boundaries = boundaries;
  }
  return best_boundaries;
}

CellEdges refine_char_cells(int n, int a, std::span<const int> p, std::span<const int> b) {
  CellEdges edges{Vector<int>(n), Vector<int>(n)};
  const int width = count_of(p);
  const auto around = [&](int c) {
    int64_t sum = 0;
    for (int x = std::max(c - 1, 0); x <= std::min(c + 1, width - 1); ++x) sum += p[x];
    return sum;
  };
  for (int k = 0; k <= n; ++k) {
    const int64_t g = around(b[k]);
    const int64_t threshold = g + std::max<int64_t>(5 * g / 100, 3 * a / 10);
    if (k < n) {
      const int cell = b[k + 1] - b[k];
      int edge = b[k];
      if (cell > 7) {
        while (edge + 1 < width && around(edge + 1) <= threshold && edge + 1 - b[k] < cell / 4) {
          ++edge;
        }
      }
      edges.left[k] = edge;
    }
    if (k > 0) {
      const int cell = b[k] - b[k - 1];
      int edge = b[k];
      if (cell > 7) {
        while (edge - 1 >= 0 && around(edge - 1) <= threshold && b[k] - (edge - 1) < cell / 4) {
          --edge;
        }
      }
      edges.right[k - 1] = edge;
    }
  }
  for (int k = 0; k < n; ++k) {
    int& left = edges.left[k];
    int& right = edges.right[k];
    while (right - left >= a && a > 0) {
      const int at_left = p[std::clamp(left, 0, width - 1)];
      const int at_right = p[std::clamp(right, 0, width - 1)];
      (at_left < at_right ? ++left : --right);
    }
  }
  return edges;
}

CheckedPair check_expiry_month(const CharPair& pair) {
  return check_pair(pair,
                    [](std::array<char, 2> t) {
                      if (!(t[0] == '0' || t[0] == '1') || !is_digit(t[1])) return false;
                      const int month = (t[0] - '0') * 10 + (t[1] - '0');
                      return month >= 1 && month <= 12;
                    },
                    {'1', '1'});
}

CheckedPair check_expiry_year(int first, int last, const CharPair& pair) {
  const int middle = (first + last) / 2 % 100;
  return check_pair(pair,
                    [&](std::array<char, 2> t) {
                      if (!is_digit(t[0]) || !is_digit(t[1])) return false;
                      const int two = (t[0] - '0') * 10 + (t[1] - '0');
                      const int year = two <= 80 ? 2000 + two : 1900 + two;
                      return year >= first && year <= last;
                    },
                    {static_cast<char>('0' + middle / 10), static_cast<char>('0' + middle % 10)});
}

bool check_expiry_date(int first, int last, int type, std::string_view best,
                       std::string_view second, std::span<const double> conf, ExpiryDate& date) {
  if (type != 5 && type != 8) return false;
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
  std::string_view rest = cleaned;
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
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
  int winner = 0;
  double best = 0;
  for (int p = 0; p < count_of(prefixes); ++p) {
    double sum = 0;
    for (int j = 0; j < 4 && j < count_of(scores); ++j) {
      const std::span<const double> position = scores[j];
      if (position.empty()) continue;
      if (prefixes[p][j] == '*') {
        sum += *std::ranges::max_element(position);
      } else if (const size_t at = alphabet.find(prefixes[p][j]);
                 at != std::string_view::npos && at < position.size()) {
        sum += position[at];
      }
    }
    if (p == 0 || sum > best) best = sum, winner = p;
  }
  for (int j = 0; j < 4 && j < count_of(choices.best); ++j) {
    const char c = prefixes[winner][j];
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
