/*
 * Settles the small marks and the spaces of a line, mostly from the geometry of the boxes and less
 * from what the network read. Separate steps join two halves into a double quote, name or remove
 * small boxes, put spaces into wide gaps, clean the line of noise and misplaced marks, and drop a
 * sliver at the left edge. They all edit the caller's list of records, which is the only state
 * that passes between them. Marks are judged against the reference lines at their own place, while
 * quote halves and the left edge use a band of rows.
 */
#include "engine/text/recognition/rules/punctuation.h"

#include <climits>
#include <cmath>
#include <utility>

#include "engine/text/recognition/reading_quality.h"
#include "engine/text/recognition/rules/char_classes.h"
#include "engine/text/recognition/rules/reference_lines.h"

namespace eqpx::textread {
namespace {

constexpr CharSet kTrimmedMarks("-.,'`\"_ ");
constexpr double kGeometryConfidence = 0.5;

// Visits the records once, in order, and lets the predicate change a record before it is kept.
// Callers rely on both, and std::remove_if promises neither.
template <class Predicate>
void keep_if(Chars& chars, Predicate keep) {
  auto kept = chars.begin();
  for (char_candidate_type& record : chars) {
    if (keep(record)) *kept++ = record;
  }
  chars.erase(kept, chars.end());
}

// `band` runs from the top of the capitals to the baseline.
bool are_quote_halves(const char_candidate_type& first, const char_candidate_type& second,
                      Interval band) {
  if (first.character == '\'' && second.character == '\'') return true;
  if (!is_one_of(first.character, ",.") || !is_one_of(second.character, ",.")) return false;
  // An end still at its starting value means that the line held no character to measure that edge
  // by, so commas and periods cannot be judged.
  if (band.first == INT_MAX || band.last == INT_MIN) return false;
  // Both halves must end in the upper half of the band, and close together. With a band from 10 to
  // 50 both bottoms must lie above row 30.
  return std::max(first.bottom, second.bottom) < (band.first + band.last) / 2 &&
         second.left - first.right < band.length() / 2;
}

void join_into_quote(char_candidate_type& first, const char_candidate_type& second,
                     const Alphabet& alphabet) {
  // Two halves that agree count for more than either alone: 0.3 and 0.4 give 0.9, and the sum is
  // capped at 1.
  const auto boosted = [](double a, double b) { return std::min(std::max(a, b) + 0.5, 1.0); };
  // Compares the scores as they were read, so it has to come before both are overwritten below.
  if (second.best_score - second.confidence > first.best_score - first.confidence) {
    first.runner_up = second.runner_up;
  }
  first.confidence = boosted(first.confidence, second.confidence);
  first.best_score = boosted(first.best_score, second.best_score);
  first.box() = first.united_with(second);
  // Needs an output for the double quote, which merge_quote_pairs() checks before it joins
  // anything.
  first.scores[alphabet.output_of('"')] = first.confidence;
  first.character = '"';
}

// One box against the whole rows of the reference lines.
class SmallMarkJudge {
 public:
  SmallMarkJudge(char_candidate_type& record, const CharSet& admitted, const baseline_fit_type& fit)
      : record_(record),
        admitted_(admitted),
        most_mark_rise_(truncate(0.65 * (fit.baseline - fit.x_line) + 0.999)) {
    const Levels levels = levels_at(record, fit);
    cap_ = round_half_up(levels.cap);
    x_line_ = round_half_up(levels.x);
    base_ = round_half_up(levels.base);
  }

  // False if the box is to be removed.
  bool decide(const InkCanvas& canvas) {
    const int rise = record_.rise();
    const int reach = record_.reach();
    // Removes a box that lies farther outside the line than twice its rise: with a rise of 4 and
    // the baseline at 60, one whose top is at 69 goes, as 8 < 9.
    if (2 * rise < std::max(record_.top - base_, cap_ - record_.bottom)) return false;
    // Too tall for a small mark, so the reading stands. The checks below may thus assume a small
    // box.
    if (rise_within_line() > most_mark_rise_) return true;
    if (is_raised_blob() && decide_raised()) return true;
    // Clearly wider than tall: a rise of 4 needs a reach of at least 7.
    if (3 * rise / 2 < reach && reach > 3) return decide_flat(canvas);
    const bool diagonal = record_.height() >= reach && std::abs(record_.slant - 45) <= 15 &&
                          record_.slant_confidence < 0.5;
    return rise > 4 && (3 * reach / 2 < rise || diagonal) ? decide_upright() : decide_round();
  }

 private:
  // Leaves out what hangs below the baseline, so that a long comma is not taken for a letter. With
  // the baseline at 60, a box from 50 to 72 counts as 10.
  int64_t rise_within_line() const {
    if (record_.bottom > base_) return base_ - record_.top;
    return record_.bottom - std::max<int64_t>(record_.top, cap_);
  }

  // Roughly square, neither side more than twice the other, and in the upper part of the line:
  // with cap 10 and base 60 the bottom may reach row 40.
  bool is_raised_blob() const {
    return 2 * record_.rise() >= record_.reach() && 2 * record_.reach() >= record_.rise() &&
           record_.top >= cap_ && record_.bottom <= cap_ + 60 * (base_ - cap_) / 100;
  }

  // Whether the bottom is `factor` times nearer to the baseline than the top is to the x-line.
  bool hugs_baseline(int factor) const {
    return factor * std::abs(record_.bottom - base_) < std::abs(record_.top - x_line_);
  }

  // Leaves the record untouched if the mark is not admitted, so that callers can go on to their
  // next choice.
  bool become(char mark) {
    if (!admitted_.has(mark)) return false;
    record_.character = mark;
    record_.lower_case = false;
    return true;
  }

  // A raised blob is an asterisk, unless the network saw a double quote there: the two have the
  // same box, and only the network tells them apart.
  bool decide_raised() {
    const bool seen = is_one_of(record_.character, "*\"") && record_.confidence >= kWeakConfidence;
    if (!become(seen ? record_.character : '*')) return false;
    record_.confidence = record_.best_score = kGeometryConfidence;
    return true;
  }

  bool decide_flat(const InkCanvas& canvas) {
    if (hugs_baseline(3) && become('_')) return true;
    // A flat box that reaches the baseline is no hyphen. It survives only if it was already read
    // as a period.
    if (record_.bottom >= base_ || !become('-')) return record_.character == '.';
    // A hyphen should fill its box, and squaring punishes gaps: 80% ink gives 0.64.
    record_.confidence = square(canvas.ink_in(record_) / static_cast<double>(record_.area()));
    return true;
  }

  bool decide_upright() {
    record_.confidence = std::max(record_.confidence, kGeometryConfidence);
    record_.best_score = std::max(record_.best_score, kGeometryConfidence);
    const bool low = std::abs(record_.bottom - base_) < std::abs(record_.top - cap_);
    // An apostrophe is also the fallback for a low box when no comma is admitted.
    return (low && become(',')) || become('\'');
  }

  bool decide_round() {
    if (hugs_baseline(2) && (become('.') || become(','))) return true;
    const int64_t height = base_ - cap_ + 1;
    // Keeps a hyphen away from both lines. With cap 10 and base 60 the height is 51, so the top
    // must be at 22 or lower and the bottom at 50 or higher up.
    return record_.top >= cap_ + height / 4 && record_.bottom <= base_ - height / 5 && become('-');
  }

  char_candidate_type& record_;
  const CharSet& admitted_;
  // About 65% of the x-height, rounded up: with the x-line at 25 and the baseline at 60, 22.75
  // becomes 23.
  int most_mark_rise_;
  int64_t cap_;
  int64_t x_line_;
  int64_t base_;
};

// The digit 1 is set in a cell far wider than itself.
int64_t gap_limit_between(char left, char right, int64_t limit) {
  // A limit of 10 becomes 17 between two 1s, 14 after a 1 and 13 before one.
  if (left == '1') return (right == '1' ? 172 : 140) * limit / 100;
  return right == '1' ? 138 * limit / 100 : limit;
}

char_candidate_type space_between(const Rect& previous, const char_candidate_type& next) {
  char_candidate_type space = next;
  space.character = space.runner_up = space.mark = ' ';
  space.confidence = space.mark_confidence = 1;
  // The union supplies rows that cover both neighbours. The sides are narrowed to the gap
  // afterwards, as the union would overwrite them.
  space.box() = previous.united_with(next);
  space.left = previous.right + 1;
  space.right = next.left - 1;
  return space;
}

void trim_ends(Chars& chars) {
  const auto is_mark = [](const char_candidate_type& c) { return kTrimmedMarks.has(c.character); };
  // The start loses every mark, but the end only those that follow another mark, so one closing
  // mark stays: "-12.," becomes "12.". A space left at the end goes too.
  chars.erase(chars.begin(), std::ranges::find_if_not(chars, is_mark));
  while (chars.size() > 1 && is_mark(chars.back()) && is_mark(chars.end()[-2])) chars.pop_back();
  if (!chars.empty() && chars.back().is_space()) chars.pop_back();
}

bool is_noise(const char_candidate_type& record) {
  constexpr double kLeastScore = 0.000001;
  if (record.best_score < kLeastScore && !is_one_of(record.character, ",-.")) return true;
  // These are single strokes or close to it, so a box with more than a third of its rows empty is
  // likely made of scattered specks.
  return is_one_of(record.character, "|I1()A") && record.empty_rows > record.height() / 3;
}

bool is_comma_shaped(const char_candidate_type& record, const Levels& levels) {
  return record.top <= levels.base && levels.base <= record.bottom &&
         record.rise() >= 10 * record.width() / 9 &&
         record.height() < (levels.base - levels.cap) / 2;
}

// A mark must come within a slack of the level it belongs to and must not be too tall. With a cap
// height of 50, a comma has to come within 5 of the baseline and may be 29 high. Other characters
// are never misplaced.
bool is_misplaced_mark(const char_candidate_type& record, const Levels& levels) {
  const double cap_height = levels.base - levels.cap;
  const auto misses = [&](double level, double slack, double most_height) {
    return record.top > level + slack || record.bottom < level - slack ||
           record.height() > most_height;
  };
  if (is_one_of(record.character, ",._")) {
    return misses(levels.base, cap_height / 10, cap_height / 1.75 + 0.99);
  }
  if (is_one_of(record.character, "'\""))
    return misses(levels.cap, cap_height / 10, cap_height / 2);
  return record.character == '-' &&
         misses((levels.base + levels.cap) / 2, cap_height / 5, cap_height / 2);
}

}  // namespace

template <class Records>
void merge_quote_pairs(Records& records, const Repertoire& repertoire) {
  if (!repertoire.can_score('"')) return;
  Interval band = {INT_MAX, INT_MIN};
  for (auto& entry : records) {
    const char_candidate_type& record = record_of(entry);
    if (kOnCapLine.has(record.character)) band.first = std::min(band.first, record.top);
    if (kOnBaseline.has(record.character)) band.last = std::max(band.last, record.bottom);
  }
  // After a join the loop moves past the new quote, so four apostrophes become two quotes, and
  // three become a quote and an apostrophe.
  for (int i = 0; i + 1 < count_of(records); ++i) {
    if (!are_quote_halves(record_of(records[i]), record_of(records[i + 1]), band)) continue;
    char_candidate_type quote = record_of(records[i]);
    join_into_quote(quote, record_of(records[i + 1]), repertoire.alphabet);
    records[i] = {quote};
    records.erase(records.begin() + i + 1);
  }
}

// The template is defined here and not in a header, so each type of list that callers use must be
// instantiated.
template void merge_quote_pairs(Chars&, const Repertoire&);
template void merge_quote_pairs(CharBoxes&, const Repertoire&);

void classify_small_marks(Chars& chars, const CharSet& admitted, const baseline_fit_type& fit,
                          const InkCanvas& canvas) {
  keep_if(chars, [&](char_candidate_type& record) {
    return SmallMarkJudge(record, admitted, fit).decide(canvas);
  });
}

void insert_spaces_by_gap(Chars& chars, int height, int gap_percent) {
  // Zero or less selects the default of 31%. For a height of 40 that makes a limit of 12.
  const int percent = gap_percent > 0 ? std::clamp(gap_percent, 20, 90) : 31;
  const int64_t limit = std::max<int64_t>(int64_t{height} * percent / 100, 2);
  // Spaces may not push the line beyond kMaxLineChars. Once the room is used up, characters are
  // still copied but no more spaces are added.
  int room = kMaxLineChars - count_of(chars);
  Chars spaced;
  spaced.reserve(chars.size() * 3 / 2);
  for (const char_candidate_type& next : chars) {
    if (!spaced.empty() && room > 0) {
      const char_candidate_type& previous = spaced.back();
      if (next.left - previous.right >
          gap_limit_between(previous.character, next.character, limit)) {
        spaced.push_back(space_between(previous, next));
        --room;
      }
    }
    spaced.push_back(next);
  }
  chars = std::move(spaced);
}

void clean_recognized_line(Chars& chars, const Repertoire& repertoire,
                           const baseline_fit_type& fit) {
  trim_ends(chars);
  bool after_space = false;
  keep_if(chars, [&](char_candidate_type& record) {
    const Levels levels = levels_at(record, fit);
    if (record.character == '.' && repertoire.can_score(',') && is_comma_shaped(record, levels)) {
      replace_char_candidate(record, repertoire, ',');
    }
    // Returns before `after_space` is updated, so the spaces on both sides of a removed record
    // count as neighbours and shrink to one.
    if (is_noise(record) || is_misplaced_mark(record, levels)) return false;
    return !std::exchange(after_space, record.is_space()) || !record.is_space();
  });
}

void drop_left_edge_noise(Chars& chars, Interval band, int expected_height) {
  const auto next_char = [&](Chars::iterator from) {
    return std::find_if(from, chars.end(), [](const auto& record) { return !record.is_space(); });
  };
  const auto sliver = next_char(chars.begin());
  // Only a first character that touches the left edge can be the remains of something cut off.
  if (sliver == chars.end() || sliver->left > 0) return;
  if (sliver->width() >= std::max(sliver->height() / 2, 4)) return;
  const int top_shift = sliver->top - band.first;
  const int bottom_shift = sliver->bottom - band.last;
  // Edges that moved the same way mean that the box is displaced, by at least the smaller amount.
  // Edges that moved apart or together only change its height. For a band from 10 to 50, a box
  // from 16 to 54 is shifted by 4.
  const int shift = (top_shift < 0) == (bottom_shift < 0)
                        ? std::min(std::abs(top_shift), std::abs(bottom_shift))
                        : 0;
  // A sliver with about the height and place of a real character is kept, as it may be a 1 or an
  // I.
  if (std::abs(sliver->height() - expected_height) < expected_height / 4 &&
      shift < 0.15 * expected_height) {
    return;
  }
  const auto following = next_char(sliver + 1);
  // Takes the spaces around the sliver along. If no other character follows, the sliver stays and
  // only the spaces before it go, so the line does not end up empty.
  chars.erase(chars.begin(), following != chars.end() ? following : sliver);
}

}  // namespace eqpx::textread
