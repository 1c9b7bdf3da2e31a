#include "engine/codeline/mrz/layout.h"

#include "engine/codeline/band/band_frame.h"
#include "engine/codeline/mrz/char_edits.h"
#include "engine/codeline/mrz/check_digits.h"
#include "engine/core/text.h"

namespace eqpx::codeline {
namespace {

using Lines = std::span<MrzLine>;

constexpr int kMaxShift = 5;  // Characters that a line may have gained or lost at its start.
constexpr int kMaxLargeCardColumns = 40;

// ---- Columns

double_point_type mean_direction(Lines lines) {
  double_point_type sum{};
  for (const MrzLine& line : lines) {
    sum = {sum.x + line.end.x - line.start.x, sum.y + line.end.y - line.start.y};
  }
  const double length = length_of({}, sum);
  return length > 0 ? double_point_type{sum.x / length, sum.y / length} : sum;
}

// From 0 for two characters that stand one above the other, to 1.
double slant_between(const mrz_char_type& upper, const mrz_char_type& lower,
                     double_point_type direction) {
  const double distance = length_of(upper.centre, lower.centre);
  if (!upper.has_place() || !lower.has_place() || distance == 0) return 1;
  return std::abs((lower.centre.x - upper.centre.x) * direction.x +
                  (lower.centre.y - upper.centre.y) * direction.y) /
         distance;
}

// The positions of the lower line that have a character of the upper one `shift` places later.
Interval shared_columns(const MrzLine& upper, const MrzLine& lower, int shift) {
  return {std::max(0, -shift), std::min(lower.length(), upper.length() - shift) - 1};
}

// How many more characters the upper line has at its start than the lower.
int find_column_shift(const MrzLine& upper, const MrzLine& lower, double_point_type direction) {
  int best_shift = -kMaxShift;
  double best_fit = 0;
  for (int shift = -kMaxShift; shift <= kMaxShift; ++shift) {
    const Interval columns = shared_columns(upper, lower, shift);
    double fit = 0;
    for (int i = columns.first; i <= columns.last; ++i) {
      fit += 1 - slant_between(upper.chars[i + shift], lower.chars[i], direction);
    }
    if (fit > best_fit) {
      best_fit = fit;
      best_shift = shift;
    }
  }
  return best_shift;
}

// Pads the lines' starts so that equal positions stand in one column. Returns how many columns the
// first two lines had in common.
int align_columns(Lines lines) {
  const double_point_type direction = mean_direction(lines);
  std::array<int, EQPX_MRZ_MAX_LINES> shifts{};
  for (int i = 1; i < count_of(lines); ++i) {
    shifts[i] = find_column_shift(lines[i - 1], lines[i], direction);
  }
  const int shared = shared_columns(lines[0], lines[1], shifts[1]).length();
  for (int i = 1; i < count_of(lines); ++i) {
    for (MrzLine& line : shifts[i] < 0 ? lines.first(i) : lines.subspan(i)) {
      mrz_line_shift(line, std::abs(shifts[i]));
    }
  }
  return shared;
}

// ---- Evidence that a layout starts at some column

// A line as seen from a trial start.
struct LineFrom {
  const MrzLine& line;
  int start = 0;
  bool o_is_zero = true;  // Where a digit belongs.

  char operator[](int position) const { return line.char_at(start + position); }
  bool is(int position, std::string_view choices) const {
    return is_one_of((*this)[position], choices);
  }
  bool reads(int position, std::string_view text) const {
    return line.reads(start + position, text);
  }
  char digit(int position) const {
    return o_is_zero && is(position, "O") ? '0' : (*this)[position];
  }

  // The check digit follows the last part.
  bool checks(std::initializer_list<Interval> parts, bool digits_only = false) const {
    int sum = 0;
    int index = 0;
    for (Interval part : parts) {
      for (int at = part.first; at <= part.last; ++at) {
        const char symbol = digits_only ? digit(at) : (*this)[at];
        if (symbol == '\0' || (digits_only && !is_digit(symbol))) return false;
        sum += weighted_value(symbol, index++);
      }
    }
    return digit((parts.end() - 1)->last + 1) == '0' + sum % 10;
  }
  bool checks_date(int position) const { return checks({{position, position + 5}}, true); }

  // -1 unless there are two digits.
  int two_digits(int position) const {
    const char tens = digit(position);
    const char units = digit(position + 1);
    return is_digit(tens) && is_digit(units) ? 10 * (tens - '0') + units - '0' : -1;
  }
};

constexpr std::string_view kSexChoices = "<FHM";

int score_card(Lines lines, int start) {
  const LineFrom first{lines[0], start};
  const LineFrom second{lines[1], start};
  return first.is(0, "ACI") + second.is(7, kSexChoices) + first.checks({{5, 13}}) +
         second.checks_date(0) + second.checks_date(8);
}

int score_large_card(Lines lines, int start) {
  const LineFrom second{lines[1], start};
  return LineFrom{lines[0], start}.is(0, "ACIPTV") + second.is(20, kSexChoices) +
         second.checks({{0, 8}}) + second.checks_date(13) + second.checks_date(21);
}

int score_passport(Lines lines, int start) {
  const LineFrom second{lines[1], start};
  return score_large_card(lines, start) + second.checks({{28, 41}}) +
         second.checks({{0, 9}, {13, 19}, {21, 42}});
}

int score_france_id(Lines lines, int start) {
  constexpr std::string_view kPrefix = "IDFRA";
  const LineFrom second{lines[1], start, false};
  int score = second.is(34, "MF") + second.checks({{0, 11}}) + second.checks_date(27);
  for (int i = 0; i < count_of(kPrefix); ++i) score += lines[0].char_at(start + i) == kPrefix[i];
  return score;
}

int score_switzerland_id(Lines lines, int start) {
  const LineFrom first{lines[0], start};
  const bool has_date = first.two_digits(19) >= 0 &&
                        Interval{1, 12}.contains(first.two_digits(21)) &&
                        Interval{1, 31}.contains(first.two_digits(23));
  return first.reads(0, "FA") + first.reads(2, "CHE") + first.reads(17, "<<") +
         first.reads(25, "<<<<<") + has_date;
}

// ---- Layouts

struct Layout {
  int length = 0;
  int (*score)(Lines, int start) = nullptr;
};

constexpr Layout kCard{kCardLineLength, score_card};
constexpr Layout kLargeCard{kLargeCardLineLength, score_large_card};
constexpr Layout kPassport{kPassportLineLength, score_passport};
constexpr Layout kFranceId{kLargeCardLineLength, score_france_id};
constexpr Layout kSwitzerlandId{kCardLineLength, score_switzerland_id};

// The start of the `length` columns that were read with most certainty.
int surest_window(Lines lines, int length) {
  int best_start = 0;
  double best_sum = -HUGE_VAL;
  for (int start = 0; start + length <= lines[0].length(); ++start) {
    double sum = 0;
    for (const MrzLine& line : lines) {
      for (int i = start; i < std::min(start + length, line.length()); ++i) {
        sum += line.chars[i].margin();
      }
    }
    if (sum > best_sum) {
      best_sum = sum;
      best_start = start;
    }
  }
  return best_start;
}

// Cuts and pads aligned lines to the layout, and returns how well they fit it.
int fit_to_layout(Lines lines, const Layout& layout) {
  int best_score = 0;
  int best_start = 0;
  for (int start = -kMaxShift; start <= kMaxShift; ++start) {
    if (const int score = layout.score(lines, start); score > best_score) {
      best_score = score;
      best_start = start;
    }
  }
  const int longest = std::ranges::max_element(lines, {}, &MrzLine::length)->length();
  for (MrzLine& line : lines) mrz_line_resize(line, longest);
  if (best_score == 0) best_start = surest_window(lines, layout.length);
  for (MrzLine& line : lines) {
    mrz_line_shift(line, -best_start);
    mrz_line_resize(line, layout.length);
  }
  return best_score;
}

// These know two lines; a third is only brought to their length.
int align_national(Lines lines, const Layout& layout) {
  align_columns(lines.first(2));
  for (MrzLine& line : lines.subspan(2)) mrz_line_resize(line, layout.length);
  return fit_to_layout(lines.first(2), layout);
}

int align_standard(Lines lines) {
  const bool is_card = lines.size() == 3;
  for (mrz_char_type& c : lines[is_card ? 2 : 0].chars) mrz_restrict_char(c, kLettersOrFiller);
  const bool is_long = align_columns(lines) > kMaxLargeCardColumns;
  if (is_card || is_long || lines[1].length() <= kMaxLargeCardColumns) {
    return fit_to_layout(lines, is_card ? kCard : is_long ? kPassport : kLargeCard);
  }
  // A first line that came out short, as a name and its fillers can, must not cut a second line
  // that was read whole: the passport's layout is kept when the checks that only it has hold.
  MrzLines as_passport(lines.begin(), lines.end());
  const int passport_score = fit_to_layout(as_passport, kPassport);
  const int large_card_score = fit_to_layout(lines, kLargeCard);
  if (passport_score <= large_card_score) return large_card_score;
  std::ranges::move(as_passport, lines.begin());
  return passport_score;
}

std::string_view align_two_lines_of_unknown_kind(MrzLines& lines) {
  MrzLines french = lines;
  MrzLines swiss = lines;
  const int french_score = align_national(french, kFranceId);
  const int swiss_score = align_national(swiss, kSwitzerlandId);
  if (align_standard(lines) >= std::max(french_score, swiss_score) || french_score == swiss_score) {
    return {};
  }
  lines = std::move(french_score > swiss_score ? french : swiss);
  return french_score > swiss_score ? kFranceIdKind : kSwitzerlandIdKind;
}

// ---- Outlines

// The corners take their place along the line from its outermost characters, and their place across
// it from the four outermost at that end.
tetragon_type line_tetragon_from_chars(int orientation, std::span<const tetragon_type> chars) {
  const Axis axis = orientation <= EQPX_BAND_UPSIDE_DOWN ? Axis::kHorizontal : Axis::kVertical;
  const int angle = 90 * turns_to_upright(axis, orientation);
  // In the upright frame. Clockwise lines take the innermost of the four, others the outermost.
  const bool outermost = orientation != EQPX_BAND_READS_AFTER_CW_TURN;
  const int few = std::min(4, count_of(chars));
  tetragon_type upright;
  for (int i = 0; i < count_of(kCorners); ++i) {
    const bool at_end = i % 2 == 1;
    const bool lowest_y = (i < 2) == outermost;
    const auto corner_of = [&](const tetragon_type& c) {
      return rotate_point(1, 1, angle, c.*kCorners[i]);
    };
    double_point_type corner = corner_of(at_end ? chars.back() : chars.front());
    for (const tetragon_type& c : at_end ? chars.last(few) : chars.first(few)) {
      corner.y = lowest_y ? std::min(corner.y, corner_of(c).y) : std::max(corner.y, corner_of(c).y);
    }
    upright.*kCorners[i] = corner;
  }
  return tetragon_rotate(1, 1, 360 - angle, upright);
}

void outline_from_chars(int orientation, MrzLine& line) {
  Vector<tetragon_type> places;
  for (const mrz_char_type& c : line.chars) {
    if (c.has_place()) places.push_back(c.corners);
  }
  if (places.empty()) return;
  if (orientation != EQPX_BAND_UNDECIDED)
    line.tetragon = line_tetragon_from_chars(orientation, places);
  line.start = band_ends(Axis::kHorizontal, places.front())[0];
  line.end = band_ends(Axis::kHorizontal, places.back())[1];
}

}  // namespace

std::string_view align_mrz_layout(MrzLines& lines, std::string_view kind, int orientation) {
  if (lines.size() == 1) {
    mrz_line_resize(lines[0], kCardLineLength);
  } else if (kind == kFranceIdKind || kind == kSwitzerlandIdKind) {
    align_national(lines, kind == kFranceIdKind ? kFranceId : kSwitzerlandId);
  } else if (kind.empty() && lines.size() == 2) {
    kind = align_two_lines_of_unknown_kind(lines);
  } else {
    align_standard(lines);
  }
  for (MrzLine& line : lines) outline_from_chars(orientation, line);
  return kind;
}

}  // namespace eqpx::codeline
