/*
 * Picks characters again by combining the network's scores with the place of each box between the
 * cap line, x-line, baseline and descender line. For each record the box edges are turned into
 * shares of those distances, and the scores are spread over a table indexed by character. Case
 * pairs and look-alikes are settled in that table, then characters that are not admitted or do not
 * fit are removed or zeroed. The best one left is folded back into scores by network output and
 * written to the record. Records are judged one by one, without regard to their neighbours.
 */
#include "engine/text/recognition/rules/position_scores.h"

#include <utility>

#include "engine/text/recognition/rules/char_classes.h"
#include "engine/text/recognition/rules/reference_lines.h"

namespace eqpx::textread {
namespace {

// The sets overlap on purpose: a character belongs to each zone its top or bottom may reach, and
// char_fits_vertical_extent() rejects it only for a zone it is missing from.
constexpr CharSet kMayBeTall =
    kDigits | kCapitals |
    CharSet("!\"#$%&'()*+-/:;<=>?@[\\]^`bdfhijklt{|}~\xC6\x8C\xDF\xF0\xDE\xFE\x80\xA3\xA9\xAE\x99");
constexpr CharSet kMayBeShort("*+,-.:;<=>@acegijmnopqrstuvwxyz~\xE6\x9C\xBF\xA1\xAB\xBB");
constexpr CharSet kMayStandOnBaseline = kDigits | kCapitals |
                                        CharSet(
                                            "!#$%&()*+,-./:;<=>?@[\\]_abcdefhiklmnorstuvwxz{|}~"
                                            "\xC6\x8C\xE6\x9C\xDF\xF0\xDE\xAB\xBB\x80\xA3\xA9\xAE");
constexpr CharSet kMayDescend("$(),-/;@JQ[\\]gjpqy{|}\xFE\xBF\xA1");
constexpr CharSet kTallWhenMarked("aegnruy");
constexpr CharSet kDescendWhenMarked("ACEGIKLNSTUaceiklnstu");

// How far an edge has come from one reference line to the next, from 0 to 1.
struct Extent {
  double top = 0;        // From the x-line up to the cap line.
  double at_x_line = 0;  // How near the top is to the x-line, from either side.
  double bottom = 0;     // From the x-line down to the baseline.
  double descender = 0;  // From the baseline down to the descender line.

  bool is_tall() const { return top > 0.5; }
  bool descends() const { return descender > 0.5; }
};

// If the two lines coincide there is nothing to divide by, and the share is 1 for a positive part
// and 0 otherwise.
double share(double part, double whole) {
  return whole > 0 ? std::clamp(part / whole, 0.0, 1.0) : part > 0;
}

Extent extent_of(const char_candidate_type& record, const Levels& levels) {
  // An upper mark lifts the top of the box, so a small letter with one would look like a capital.
  // The yardstick therefore moves up: with cap 10 and base 60, the top is measured from 10 to 0
  // instead of from the x-line to 10.
  const bool raised = has_upper_mark(record) && !has_lower_mark(record);
  const double upper = raised ? levels.cap - (levels.base - levels.cap) / 5 : levels.cap;
  const double lower = raised ? levels.cap : levels.x;
  const double x_height = levels.base - levels.x;
  Extent extent;
  extent.top = share(lower - record.top, lower - upper);
  extent.at_x_line =
      record.top <= lower ? 1 - extent.top : share(levels.base - record.top, x_height);
  if (has_lower_mark(record)) {
    extent.bottom = 1;
  } else {
    extent.bottom = share(record.bottom - levels.x, x_height);
    extent.descender = share(record.bottom - levels.base, levels.descender - levels.base);
  }
  return extent;
}

// A record's scores by character, where several characters may share one output of the network.
class ScoresByChar {
 public:
  ScoresByChar(const char_candidate_type& record, const Alphabet& alphabet) {
    // Runs backwards so that the lowest output wins if a character has several.
    for (int k = alphabet.size() - 1; k >= 0; --k) at(alphabet[k]) = {k, record.scores[k]};
    // Twins share the better of their scores. One without an output borrows its twin's, so both
    // can be looked up.
    for (std::string_view twins : kTwinPairs) {
      Entry& first = at(twins[0]);
      Entry& second = at(twins[1]);
      if (!first.is_present()) first = second;
      if (!second.is_present()) second = first;
      first.score = second.score = std::max(first.score, second.score);
    }
  }

  bool has(char c) const { return entries_[code_index(c)].is_present(); }
  int output(char c) const { return entries_[code_index(c)].output; }
  double score(char c) const { return entries_[code_index(c)].score; }
  // A zeroed character is still present and can be picked when nothing scores better; a removed
  // one cannot.
  void zero(char c) { at(c).score = 0; }
  void remove(char c) { at(c) = {}; }

  // `to` keeps its own output and must have one. The two must differ, or the score would be lost
  // with the removal.
  void move(char from, char to) {
    at(to).score = score(from);
    remove(from);
  }

 private:
  struct Entry {
    int output = kNoOutput;
    double score = 0;

    bool is_present() const { return output != kNoOutput; }
  };

  Entry& at(char c) { return entries_[code_index(c)]; }

  std::array<Entry, kCodeCount> entries_;
};

void decide_cases(ScoresByChar& scores, const Extent& extent) {
  const auto keep_one = [&](char capital, bool is_capital) {
    const char small = to_lower(capital);
    if (scores.has(capital) && scores.has(small)) scores.zero(is_capital ? small : capital);
  };
  // Where both cases look alike, height decides. Small p and y are told by their descenders
  // instead. Both forms of J may descend, so only a J that does not is settled, as a capital.
  for (char capital : kSameShapeLetters) keep_one(capital, extent.is_tall());
  for (char capital : {'P', 'Y'}) keep_one(capital, !extent.descends());
  if (!extent.descends()) keep_one('J', true);
}

// The character that `c` must be, given where it stands; `c` itself if it stands where it should.
char character_in_place(char c, const Extent& extent, const ScoresByChar& scores) {
  constexpr double kNear = 0.7;
  const bool is_low = !extent.is_tall() && !extent.descends();
  switch (c) {
    case 'r':
      if (!extent.is_tall() || extent.descends()) return c;
      // An r as tall as a capital is one of these two, and a tie goes to I.
      return scores.score('T') > scores.score('I') ? 'T' : 'I';
    case '$':
    case '5':
      return is_low ? 's' : c;
    case '1':
    case 'I':
    case 'l':
    case '|':
      return is_low ? 'i' : c;
    case 'T':
      return is_low ? 'r' : c;
    case 'D':
      // Neither low nor tall means that it descends, which leaves p.
      return is_low ? 'o' : extent.is_tall() ? c : 'p';
    case '9':
      return !extent.is_tall() && extent.descender >= 0.5 ? 'g' : c;
    case 'g':
    case 'q':
      return extent.top >= 0.5 && !extent.descends() ? '9' : c;
    case '-':
      // With the x-line at 25 and the baseline at 60, a top at 39 gives 21 / 35 = 0.6, too far
      // down for a hyphen.
      return extent.at_x_line < kNear ? '.' : c;
    case '.':
      return extent.at_x_line > kNear ? '-' : c;
    case '^':
      return extent.top >= 0.5 && extent.bottom > kNear ? 'A' : c;
    default:
      return c;
  }
}

// Twins tie. Then the reading so far stands, or else its small letter.
void take_best(char_candidate_type& record, const Alphabet& alphabet, const ScoresByChar& scores,
               char favourite) {
  constexpr double kLastResort = 0.0001;
  char best = 0;
  const auto consider = [&](char c) {
    if (scores.has(c) && (best == 0 || scores.score(c) > scores.score(best))) best = c;
  };
  consider(favourite);
  consider(to_lower(favourite));
  // Folds the table back to one score for each output, the largest among the characters that share
  // it. Outputs whose characters were all removed get 0.
  std::array<double, kMaxLineOutputs> by_output{};
  for (int code = '!'; code < kCodeCount; ++code) {
    const char c = static_cast<char>(code);
    if (!scores.has(c)) continue;
    consider(c);
    by_output[scores.output(c)] = std::max(by_output[scores.output(c)], scores.score(c));
  }
  // No admitted character has an output, so the record keeps its reading and scores.
  if (best == 0) return;
  const int output = scores.output(best);
  // The winner may have been zeroed for not fitting; its output still needs a score above 0.
  if (by_output[output] <= 0) by_output[output] = kLastResort;
  record.scores = by_output;
  Ranking ranking = record.rank(alphabet);
  // The ranking knows only outputs and may settle a tie differently. The choice made above is then
  // put first, and the ranking's own favourite becomes second.
  if (ranking.best != output) ranking.second = std::exchange(ranking.best, output);
  take_ranking(record, alphabet, ranking);
  record.lower_case = is_lower(best);
}

void rescore(char_candidate_type& record, const Repertoire& repertoire, const Levels& levels) {
  const Extent extent = extent_of(record, levels);
  ScoresByChar scores(record, repertoire.alphabet);
  decide_cases(scores, extent);
  char favourite = character_in_place(record.character, extent, scores);
  // The proposal is taken only if it is admitted and the network has an output for it. It then
  // inherits the score of the old reading, which leaves the contest.
  if (favourite != record.character && repertoire.admits(favourite) && scores.has(favourite)) {
    scores.move(record.character, favourite);
  } else {
    favourite = record.character;
  }
  for (int code = '!'; code < kCodeCount; ++code) {
    const char c = static_cast<char>(code);
    if (!scores.has(c)) continue;
    if (!repertoire.admits(c)) {
      scores.remove(c);
    } else if (!char_fits_vertical_extent(c, record.mark, extent.top, extent.descender)) {
      scores.zero(c);
    }
  }
  take_best(record, repertoire.alphabet, scores, favourite);
}

}  // namespace

bool char_fits_vertical_extent(char c, char mark, double top_share, double descender_share) {
  // Shares between the two limits are undecided and rule nothing out. At a top share of 0.5 a c
  // still fits, while at 0.7 it fails because it is not in kMayBeTall.
  constexpr double kLow = 0.333;
  constexpr double kHigh = 0.666;
  if (c == 0) return true;
  const bool raised = is_upper_mark(mark) && kTallWhenMarked.has(c);
  const bool lowered = mark != 0 && is_lower_mark(mark) && kDescendWhenMarked.has(c);
  if (top_share > kHigh && !raised && !kMayBeTall.has(c)) return false;
  if (top_share <= kLow && (raised || !kMayBeShort.has(c))) return false;
  if (descender_share > kHigh && !lowered && !kMayDescend.has(c)) return false;
  return descender_share > kLow || (!lowered && kMayStandOnBaseline.has(c));
}

void rescore_by_position(Chars& chars, const Repertoire& repertoire, const baseline_fit_type& fit) {
  const bool has_both_cases =
      repertoire.admitted.meets(kCapitals) && repertoire.admitted.meets(kSmallLetters);
  for (char_candidate_type& record : chars) {
    // Holds for the records that are not rescored; take_best() may set it again for the others.
    record.lower_case = is_lower(record.character);
    // No extent suits a double quote, which is checked along with the other marks.
    if (has_both_cases && !is_one_of(record.character, " \"")) {
      rescore(record, repertoire, levels_at(record, fit));
    }
  }
}

}  // namespace eqpx::textread
