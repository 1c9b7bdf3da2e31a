#include "engine/text/recognition/rules/context_rules.h"

#include <cmath>

#include "engine/text/recognition/chars/confusables.h"
#include "engine/text/recognition/rules/char_classes.h"

namespace eqpx::textread {
namespace {

constexpr CharSet kWordBreaks("\n\r -");
constexpr CharSet kSurelyNumeric("#$%+2345679<=>");
constexpr CharSet kSurelyLetters("\"&:;@ACDEFGHJKLMNPQRTUVWXY_`abcdefghjkmnpqrstuvwxy");
constexpr CharSet kLetters = kCapitals | kSmallLetters;
constexpr CharSet kStems("1I|");
constexpr CharSet kBarLike("!1[\\]{|}");
constexpr double kUprightDegrees = 80;

enum class Context { kUnknown, kDigits, kLetters };

enum Direction { kLeftward = -1, kRightward = 1 };

// The nearest of `wanted` beside `index`; null if one of `stops` or the line's end comes first.
const char_candidate_type* find_nearest(const Chars& chars, int index, Direction direction,
                                        const CharSet& wanted, const CharSet& stops = {}) {
  for (int i = index + direction; i >= 0 && i < count_of(chars); i += direction) {
    if (stops.has(chars[i].character)) break;
    if (wanted.has(chars[i].character)) return &chars[i];
  }
  return nullptr;
}

Context class_of(const char_candidate_type* record) {
  if (record && kSurelyNumeric.has(record->character)) return Context::kDigits;
  return record && kSurelyLetters.has(record->character) ? Context::kLetters : Context::kUnknown;
}

Context context_at(const Chars& chars, int index) {
  if (const Context own = class_of(&chars[index]); own != Context::kUnknown) return own;
  constexpr CharSet kSure = kSurelyNumeric | kSurelyLetters;
  const Context left = class_of(find_nearest(chars, index, kLeftward, kSure, kWordBreaks));
  const Context right = class_of(find_nearest(chars, index, kRightward, kSure, kWordBreaks));
  if (left == Context::kUnknown) return right;
  return right == Context::kUnknown || right == left ? left : Context::kUnknown;
}

bool is_small_letter(const char_candidate_type* record) {
  return record && is_lower(record->written());
}

bool are_touching(const Rect& first, const Rect& second) { return second.left <= first.right + 2; }

class ContextRules {
 public:
  ContextRules(Chars& chars, const Repertoire& repertoire, bool mixed_words)
      : chars_(chars), repertoire_(repertoire), mixed_words_(mixed_words) {}

  void read_slanted_strokes() {
    for (char_candidate_type& record : chars_) {
      if (!kStems.has(record.character) || !record.is_straight_stroke()) continue;
      if (record.slant != 0 && std::abs(record.slant) < kUprightDegrees) {
        replace(record, record.slant < 0 ? '/' : '\\');
      }
    }
  }

  void follow_neighbours() {
    Vector<Context> contexts;
    for (int i = 0; i < count(); ++i) contexts.push_back(context_at(chars_, i));
    for (int i = 0; i < count(); ++i) {
      switch (contexts[i]) {
        case Context::kUnknown:
          read_if_in_number(i);
          break;
        case Context::kDigits:
          read_as_digit(chars_[i]);
          break;
        case Context::kLetters:
          read_as_letter(i);
          break;
      }
    }
  }

  void part_zeros_by_width(int zero_width_percent) {
    for (char_candidate_type& record : chars_) {
      const char decided = round_char_by_width(record, zero_width_percent);
      if (!record.lower_case && decided != record.character) replace(record, decided);
    }
  }

  // Inside a word, an I before a small letter is an l.
  void lower_inner_stems() {
    for (int i = count() - 1; i > 0; --i) {
      if (chars_[i].written() != 'I' || kWordBreaks.has(chars_[i - 1].character)) continue;
      if (is_small_letter(
              find_nearest(chars_, i, kRightward, kLetters, kWordBreaks | CharSet("/")))) {
        replace(chars_[i], 'l');
      }
    }
  }

  void join_strokes() {
    join_pairs([&](char_candidate_type& first, const char_candidate_type& second) {
      const bool falls =
          first.character == '\\' || (kStems.has(first.character) && first.slant < kUprightDegrees);
      const bool rises = second.character == '/' ||
                         (kStems.has(second.character) && second.slant > -kUprightDegrees);
      return falls && rises && are_touching(first, second) && rename(first, 'V');
    });
    join_pairs([&](char_candidate_type& first, const char_candidate_type& second) {
      return first.character == 'V' && second.character == 'V' && are_touching(first, second) &&
             rename(first, 'W');
    });
  }

  void resolve_bars() {
    if (repertoire_.admits('|')) return;
    for (int i = 0; i < count(); ++i) {
      if (chars_[i].character != '|') continue;
      const char_candidate_type* nearest = find_nearest(chars_, i, kLeftward, kLetters | kDigits);
      if (!nearest) nearest = find_nearest(chars_, i, kRightward, kLetters | kDigits);
      replace(chars_[i], nearest && is_letter(nearest->character) ? 'I' : '1');
    }
  }

  void join_apostrophes() {
    if (!repertoire_.admitted.has_all("'\"")) return;
    join_pairs([&](char_candidate_type& first, const char_candidate_type& second) {
      if (first.character != '\'' || second.character != '\'') return false;
      if (first.rise() + second.rise() + 1 < second.left - first.right) return false;
      read_as_quote(first, second);
      return true;
    });
  }

  // Measured against the first character of the line.
  void blank_tiny_characters() {
    if (chars_.empty()) return;
    const int first_rise = chars_.front().rise();
    for (char_candidate_type& record : chars_) {
      if ((record.rise() < first_rise / 3 && kTallChars.has(record.character)) ||
          (record.rise() < first_rise / 4 && is_lower(record.character))) {
        record.character = ' ';
        record.confidence = std::min(record.confidence, 1.0 * record.rise() / first_rise);
      }
    }
  }

 private:
  int count() const { return count_of(chars_); }
  bool is_blank(int i) const { return i < 0 || i >= count() || chars_[i].is_space(); }
  void replace(char_candidate_type& record, char c) {
    replace_char_candidate(record, repertoire_, c);
  }

  // Keeps the case, and needs no score for the old character, which a slash does not have.
  bool rename(char_candidate_type& record, char capital) {
    if (!repertoire_.admits(capital)) return false;
    const bool lower_case = record.lower_case;
    replace(record, capital);
    record.character = capital;
    record.lower_case = lower_case;
    return true;
  }

  // `try_join` gives the first of two neighbours their joint reading, or returns false.
  template <class Joiner>
  void join_pairs(Joiner try_join) {
    for (int i = 0; i + 1 < count(); ++i) {
      if (!try_join(chars_[i], chars_[i + 1])) continue;
      chars_[i].box() = chars_[i].united_with(chars_[i + 1]);
      chars_.erase(chars_.begin() + i + 1);
    }
  }

  void read_as_quote(char_candidate_type& first, const char_candidate_type& second) const {
    const Alphabet& alphabet = repertoire_.alphabet;
    if (!alphabet.has('\'') || !alphabet.has('"')) {
      first.character = '"';
      first.runner_up = '\'';
      first.confidence = std::max(first.confidence, second.confidence);
      return;
    }
    const int single = alphabet.output_of('\'');
    const int twofold = alphabet.output_of('"');
    const double as_single = std::min(first.scores[twofold], second.scores[twofold]);
    first.scores[twofold] = std::max(first.scores[single], second.scores[single]);
    first.scores[single] = as_single;
    pick_best(first, alphabet);
  }

  void read_if_in_number(int i) {
    const char c = chars_[i].character;
    if (is_one_of(c, "O!I[\\]il{|}") && is_in_numeric_context(chars_, i)) {
      replace(chars_[i], c == 'O' ? '0' : '1');
    }
  }

  // Replaces a character of `from` by the one at the same place in `to`.
  void translate(char_candidate_type& record, std::string_view from, std::string_view to) {
    if (const size_t at = from.find(record.character); at != from.npos) replace(record, to[at]);
  }

  void read_as_digit(char_candidate_type& record) {
    translate(record, "O?![]il{|}", "0211111111");
    if (!mixed_words_) translate(record, "SBZI", "5821");
  }

  void read_as_letter(int i) {
    char_candidate_type& record = chars_[i];
    translate(record, "0", "O");
    if (!mixed_words_) translate(record, "58", "SB");
    const char c = record.character;
    const bool exclaims = c == '!' && !is_blank(i - 1) && is_blank(i + 1);
    if (kBarLike.has(c) && !exclaims && !(c == '1' && mixed_words_)) {
      replace(record, suggests_small_l(i) ? 'l' : 'I');
    }
    if (record.written() == 'I' && is_small_letter(find_nearest(chars_, i, kLeftward, kLetters,
                                                                kWordBreaks | CharSet(",.")))) {
      replace(record, 'l');
    }
    if (to_upper(c) == 'K') choose_case_of_k(i);
  }

  // A capital that opens the word says nothing about what follows it.
  bool suggests_small_l(int i) const {
    if (is_blank(i - 1) && is_blank(i + 1)) return false;
    if (!is_blank(i - 1) && !is_blank(i - 2) && !chars_[i - 1].lower_case) return false;
    if (is_blank(i + 1)) return true;
    for (int j = i + 1; j < count(); ++j) {
      if (!is_blank(j) && !kBarLike.has(chars_[j].character)) return chars_[j].lower_case;
    }
    return true;
  }

  // The margin by which k must lead for a K to be small; kSmallFirst turns the tables.
  static constexpr double kSmallFirst = -1;

  double capital_k_margin(int i) const {
    const auto is_small = [&](int j) { return chars_[j].lower_case; };
    if (is_blank(i - 1)) return is_blank(i + 1) ? 0.5 : is_small(i + 1) ? 0 : 1;
    if (!is_blank(i + 1)) return is_small(i + 1) ? kSmallFirst : is_small(i - 1) ? 0 : 1;
    if (is_small(i - 1)) return kSmallFirst;
    if (count() == 2) return 0;
    return is_blank(i - 2) ? 0.5 : is_small(i - 2) ? 0 : 1;
  }

  void choose_case_of_k(int i) {
    const double margin = capital_k_margin(i);
    if (margin == kSmallFirst) {
      choose_between_chars(chars_[i], repertoire_, 'k', 'K', 1);
    } else {
      choose_between_chars(chars_[i], repertoire_, 'K', 'k', margin);
    }
  }

  Chars& chars_;
  const Repertoire& repertoire_;
  const bool mixed_words_;
};

}  // namespace

bool is_in_numeric_context(const Chars& chars, int index) {
  constexpr CharSet kAny = CharSet::range('\0', '\xFF');
  constexpr CharSet kOutsideNumbers = kAny - CharSet(",./01IO\\il|");
  bool has_neighbour = false;
  for (const Direction direction : {kLeftward, kRightward}) {
    if (find_nearest(chars, index, direction, kOutsideNumbers, kWordBreaks)) return false;
    has_neighbour |= find_nearest(chars, index, direction, kAny, kWordBreaks) != nullptr;
  }
  return has_neighbour || is_one_of(chars[index].character, "Ol|");
}

void apply_context_rules(Chars& chars, const Repertoire& repertoire, bool mixed_words,
                         int zero_width_percent) {
  ContextRules rules(chars, repertoire, mixed_words);
  rules.read_slanted_strokes();
  rules.follow_neighbours();
  if (mixed_words && zero_width_percent > 0) rules.part_zeros_by_width(zero_width_percent);
  rules.lower_inner_stems();
  rules.join_strokes();
  rules.resolve_bars();
  rules.join_apostrophes();
  rules.blank_tiny_characters();
}

}  // namespace eqpx::textread
