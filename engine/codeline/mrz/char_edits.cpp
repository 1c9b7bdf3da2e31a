/*
 * Corrects the characters of a machine-readable line and adjusts its length. The edits work on the
 * class scores as well as on the chosen symbols, so that a later restriction, which chooses by
 * score, does not undo an earlier one. Fillers added at an end get places extrapolated from the
 * characters that have one, and a mark in place of a confidence, so that they do not pass for read
 * ones.
 */
#include "engine/codeline/mrz/char_edits.h"

#include <cmath>

#include "engine/core/text.h"
#include "engine/text/network/scores.h"

namespace eqpx::codeline {
namespace {

// Partners stand side by side, letter first; confusion_partner depends on this order.
constexpr std::string_view mrz_confusion_pairs = "O0B8Z2";
constexpr double kExcluded = -1;
constexpr double kFilledInScore = -0.01;
// Stands for a margin of at least 0.8, as confidence_digit counts.
constexpr char kMinSureConfidence = '8';

bool is_sure(const mrz_char_type& c) {
  return c.confidence >= kMinSureConfidence && !c.is_filled_in();
}

bool allows(CharClasses classes, char symbol) {
  // Tested first, so that a position for the sex can be left open as well.
  if (symbol == kMrzFiller) return classes.filler;
  if (classes.sex) return is_one_of(symbol, "FHM");
  return is_digit(symbol) ? classes.digits : classes.letters;
}

// Makes `symbol` the best character, with the best of the others as the second.
void pick(mrz_char_type& c, char symbol) {
  c.best_char = symbol;
  c.best_score = class_score(c, symbol);
  // Lower than kExcluded, so that a second choice is found even if all the other symbols are ruled
  // out.
  c.second_score = -HUGE_VAL;
  for (int i = 0; i < count_of(mrz_alphabet); ++i) {
    if (mrz_alphabet[i] == symbol || c.class_scores[i] <= c.second_score) continue;
    c.second_char = mrz_alphabet[i];
    c.second_score = c.class_scores[i];
  }
  if (!c.is_filled_in()) c.confidence = confidence_digit(c.margin());
}

// The filler `steps` places beyond the first character of a range, away from the others. Blank
// cells have no place to go by.
template <class Iterator>
mrz_char_type filler_beyond(Iterator outermost, Iterator end, int steps) {
  mrz_char_type filler;
  filler.best_char = filler.second_char = kMrzFiller;
  filler.best_score = filler.second_score = kFilledInScore;
  filler.confidence = kFilledIn;

  const auto placed = [](const mrz_char_type& c) { return c.has_place(); };
  const Iterator outer = std::find_if(outermost, end, placed);
  const Iterator inner = outer == end ? end : std::find_if(outer + 1, end, placed);
  // One placed character gives no direction, so the filler then stays without a place.
  if (inner == end) return filler;
  const double_point_type from = centre_of(inner->corners);
  const double_point_type to = centre_of(outer->corners);
  // The way from inner to outer covers `inner - outer` positions. With the first cell blank,
  // placed ones at 1 and 3 and one step, the factor is 2/2: the filler lies two positions beyond
  // the outer one.
  const double factor =
      static_cast<double>(outer - outermost + steps) / static_cast<double>(inner - outer);
  const auto moved = [&](double_point_type p) {
    return double_point_type{p.x + factor * (to.x - from.x), p.y + factor * (to.y - from.y)};
  };
  filler.centre = moved(outer->centre);
  filler.corners = map_corners(outer->corners, moved);
  return filler;
}

}  // namespace

double& class_score(mrz_char_type& c, char symbol) {
  // A symbol outside the alphabet falls on its last class instead of past the array.
  return c.class_scores[std::min(mrz_alphabet.find(symbol), mrz_alphabet.size() - 1)];
}

char confidence_digit(double margin) {
  // A margin of 0.87 gives '8'; 1 and more give '9', negative ones '0'.
  return static_cast<char>('0' + std::clamp(truncate(margin * 10), 0, 9));
}

std::optional<char> confusion_partner(char symbol) {
  const size_t index = mrz_confusion_pairs.find(symbol);
  if (index == mrz_confusion_pairs.npos) return std::nullopt;
  // Flipping the lowest bit leads to the neighbour: 'B' at 2 gives '8' at 3, and the other way
  // round.
  return mrz_confusion_pairs[index ^ 1];
}

void mrz_restrict_char(mrz_char_type& c, CharClasses allowed) {
  if (allowed.letters && allowed.digits && allowed.filler && !allowed.sex) return;
  // Has to precede the exclusion, which would wipe out the partner's score. If only digits are
  // allowed and O has 0.9 but 0 just 0.05, then 0 takes over the 0.9.
  for (char symbol : mrz_confusion_pairs) {
    if (allowed.letters == allowed.digits || is_digit(symbol) != allowed.digits) continue;
    class_score(c, symbol) =
        std::max(class_score(c, symbol), class_score(c, *confusion_partner(symbol)));
  }
  for (char symbol : mrz_alphabet) {
    if (!allows(allowed, symbol)) class_score(c, symbol) = kExcluded;
  }

  // A position where nothing was read speaks for no class: it is a filler if it may be.
  const Maximum best = argmax_with_value(c.class_scores);
  const bool unread = allowed.filler && best.value <= 0;
  // Such a filler is already right, and picking it again would replace its scores.
  if (unread && c.is_filled_in() && c.best_char == kMrzFiller) return;
  pick(c, unread ? kMrzFiller : mrz_alphabet[best.index]);
}

// The two symbols trade scores, so the new one ranks where the old one did, and the confidence
// stays. Use overrule_char where the old symbol should lose its standing and the margin be
// measured anew.
void swap_in_char(mrz_char_type& c, char symbol) {
  std::swap(class_score(c, c.best_char), class_score(c, symbol));
  if (c.second_char == symbol) c.second_char = c.best_char;
  c.best_char = symbol;
}

void overrule_char(mrz_char_type& c, char symbol) {
  class_score(c, c.best_char) = 0;
  pick(c, symbol);
}

// The line must be at least as long as the prefix, as positions are not checked.
void force_prefix(MrzLine& line, std::string_view prefix) {
  for (int i = 0; i < count_of(prefix); ++i) {
    mrz_char_type& c = line.chars[i];
    c.class_scores.fill(kExcluded);
    class_score(c, prefix[i]) = 1;
    pick(c, prefix[i]);
    // Set by hand because `pick` leaves the confidence of a filled-in character alone.
    c.confidence = '9';
  }
}

void mrz_line_shift(MrzLine& line, int count) {
  MrzChars& chars = line.chars;
  if (count < 0) {
    chars.erase(chars.begin(), chars.begin() + std::min(-count, line.length()));
    return;
  }
  // Built apart from the line, farthest first, because inserting at once would upset the iterators
  // and the step count.
  MrzChars fillers;
  for (int steps = count; steps > 0; --steps) {
    fillers.push_back(filler_beyond(chars.begin(), chars.end(), steps));
  }
  chars.insert(chars.begin(), fillers.begin(), fillers.end());
}

void mrz_line_resize(MrzLine& line, int length) {
  MrzChars& chars = line.chars;
  const int read = line.length();
  if (length < read) chars.resize(length);
  // With fewer than two characters there is nothing to extrapolate from, and the line keeps its
  // length.
  for (int steps = 1; read >= 2 && read + steps <= length; ++steps) {
    // Run backwards from the last character that was read, so fillers already appended do not
    // count as a basis.
    chars.push_back(filler_beyond(chars.rend() - read, chars.rend(), steps));
  }
}

void mrz_line_clear_lone_chars(MrzLine& line) {
  for (int i = 0; i < line.length(); ++i) {
    mrz_char_type& c = line.chars[i];
    // C and K are cleared even at high confidence, other symbols only if they are unsure.
    const bool doubtful = is_one_of(c.best_char, "CK") || c.confidence < kMinSureConfidence;
    if (c.best_char != kMrzFiller && doubtful && line.reads(i - 3, "<<<") &&
        line.reads(i + 1, "<<<")) {
      swap_in_char(c, kMrzFiller);
    }
  }
}

void mrz_fix_id_code(MrzLine& line) {
  constexpr std::string_view kCode = "ID";
  constexpr std::string_view kReadings[] = {kCode, "IB", "IP", "SB"};
  if (std::ranges::none_of(kReadings, [&](auto reading) { return line.reads(0, reading); })) return;
  for (int i = 0; i < count_of(kCode); ++i) {
    mrz_char_type& c = line.chars[i];
    if (c.best_char != kCode[i]) swap_in_char(c, kCode[i]);
    // Both characters gain three steps, changed or not: '5' becomes '8', and '8' stops at '9'.
    c.confidence = static_cast<char>(std::min<int>(c.confidence + 3, '9'));
  }
}

void mrz_fix_idd_prefix(MrzLine& line) {
  constexpr std::string_view kPrefix = "IDD<<";
  int matches = 0;
  for (int i = 0; i < 4; ++i) matches += line.char_at(i) == kPrefix[i];
  // Other states begin with a D too.
  const bool names_state = std::all_of(line.chars.begin() + 2, line.chars.begin() + 5,
                                       [](auto& c) { return is_upper(c.best_char) && is_sure(c); });
  if (matches < 3 || names_state) return;
  // The fifth character becomes a filler too, though it did not count among the matches.
  for (int i = 0; i < count_of(kPrefix); ++i) {
    if (line.char_at(i) != kPrefix[i]) swap_in_char(line.chars[i], kPrefix[i]);
  }
}

}  // namespace eqpx::codeline
