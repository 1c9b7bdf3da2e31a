/*
 * Turns a box of ink into a character with scores. Dashes and bars are settled by geometry; other
 * ink is sampled into a grid and given to the line's network, whose answer the glyph templates,
 * the symbol and diacritic networks and at most one specialist may then revise. The stages share
 * one record and depend on the character left by the stage before, so their order matters. Network
 * answers go through the cache, and line_alphabet fixes which score belongs to which label. Stroke
 * width and empty rows are measured separately, for a record that already has its character.
 */
#include "engine/text/recognition/chars/char_reader.h"

#include <utility>

#include "engine/text/network/char_classifier.h"
#include "engine/text/network/glyph_templates.h"
#include "engine/text/recognition/chars/score_filters.h"

namespace eqpx::textread {
namespace {

constexpr CharSet kTallLabels(
    "ABbDdEFfGgHhIJjKkLlNPpQqRTtYy12345678|/\\#%&()?{}[]!$"
    "\xC6\x8C\xDF\xF0\xDE\xFE\xBF\xA1\x80\xA3\xA9\xAE");
constexpr CharSet kMiddleHeightLabels("aCceiMmnOorSsUuVvWwXxZz0<>+@\xE6\x9C\xAB\xBB");
constexpr CharSet kStems("1|l");
constexpr CharSet kSymbols(symbol_network_characters);
constexpr char kSharpS = '\xDF';
// Serves both as the confidence given to a bar and as the lead the network must exceed to overrule
// one.
constexpr double kBarConfidence = 0.5;

constexpr int kSpecialists[] = {char_slot::kHmvwSpecialist, char_slot::kFiveSixSpecialist,
                                char_slot::kOdSpecialist};

// Reads a single box. The grid is filled in by read(), and nothing may ask a network for scores
// before that.
class BoxReader {
 public:
  BoxReader(char_candidate_type& record, InkCanvas& canvas, const Repertoire& repertoire,
            const ReaderOptions& options, CharScoreCache& cache)
      : record_(record),
        canvas_(canvas),
        repertoire_(repertoire),
        alphabet_(repertoire.alphabet),
        options_(options),
        cache_(cache) {}

  void read() {
    // The axis is measured before any thinning, so the slant describes the ink as it was drawn.
    const PrincipalAxis axis = canvas_.axis(record_);
    record_.slant = axis.angle;
    record_.slant_confidence = axis.ratio;
    record_.scores.fill(0);
    // Returns further down leave the mark as set here, so a dash or a bar ends with kNoMark and
    // full mark confidence.
    record_.clear_mark();
    if (is_dash()) return decide('-', 1.0);
    const bool bar = is_bar();
    if (options_.slot < char_slot::kGeneric) {  // No reader of text.
      return bar ? decide('|', kBarConfidence) : decide('0', 0);
    }

    // Thinning shrinks the record's box, but the height tests in read_with_network must compare
    // the original size with the line's.
    const Rect full_box = record_;
    if (options_.thin_bold_strokes && !bar) thin_bold_strokes();
    grid_ = canvas_.sample(record_);
    read_with_network(full_box);

    // An i, a t or a bracket can be as straight as a bar: the network may overrule the geometry.
    if (bar && (record_.character == '|' || record_.confidence <= kBarConfidence)) {
      // A bar that the network calls 't' with a lead of 0.7 stays a 't'; with a lead of 0.4 it
      // becomes '|'.
      return decide('|', kBarConfidence);
    }
    // This comes before the symbols and marks because read_mark treats the stems 1, | and l
    // specially, and an i found here is no longer one.
    check_for_small_i();
    if (options_.slot == char_slot::kLatinGeneric) {
      if (repertoire_.admitted.meets(kSymbols)) read_symbol();
      read_mark();
    }
    for (int slot : kSpecialists) {
      // The first specialist whose group holds the character has the last word, even if it changes
      // the character into one that another specialist knows.
      if (ask_specialist(slot)) break;
    }
  }

 private:
  Scores scores_of(int slot) const { return cache_.scores_of(grid_, slot); }

  // The label must be in the alphabet: output_of gives -1 for any other, which is no valid index.
  double& score(char label) { return record_.scores[alphabet_.output_of(label)]; }

  bool is_dash() const {
    return alphabet_.has('-') && record_.width() >= 7 * record_.height() / 4 &&
           record_.height() < options_.line_height / 4;
  }

  bool is_bar() const {
    if (!alphabet_.has('|') || !record_.is_straight_stroke()) return false;
    // An unknown typical height of 0 lets a box of any height pass this test.
    if (record_.rise() < options_.typical_height / 2) return false;
    // Wide gaps rule out a bar: a box 20 high needs ink in at least 16 rows.
    return canvas_.inked_rows(record_) > 75 * record_.height() / 100;
  }

  void decide(char c, double confidence) {
    record_.scores.fill(0);
    record_.character = record_.runner_up = c;
    record_.confidence = record_.best_score = confidence;
    // With no confidence the scores all stay zero, so the fallback '0' needs no output in the
    // alphabet.
    if (confidence > 0) score(c) = 1;
  }

  // Strokes are brought down towards a fifth of the box.
  void thin_bold_strokes() {
    constexpr int kLeastSide = 21;
    constexpr int kLeastStroke = 5;
    const int side = std::max(record_.width(), record_.height());
    const int64_t stroke = options_.stroke_width;
    if (side < kLeastSide || stroke < kLeastStroke || 4 * stroke < side) return;
    // Leaves at least 2 pixels of the shorter side, however many rings the stroke width asks for.
    const int room = (std::min(record_.width(), record_.height()) - 2) / 2;
    // A ring takes 2 pixels off both the stroke and the side, so a fifth is reached after (5 *
    // stroke - side) / 8 rings, here scaled by 4. A stroke of 12 in a side of 40 gives 80 / 32 = 2
    // rings, leaving about 8 in 36.
    for (int64_t rings = std::min<int64_t>((20 * stroke - 4 * side) / 32, room); rings > 0;
         --rings) {
      canvas_.thin(record_);
      record_.box() = record_.widened(-1, -1);
    }
  }

  void read_with_network(const Rect& box) {
    constexpr double kDotBoost = 0.3;
    std::ranges::copy(scores_of(options_.slot), record_.scores.begin());
    // With a typical height of 30, a box under 15 high loses the tall labels and one under 9 the
    // middle ones too. A typical height of 0 suppresses nothing.
    if (box.height() < options_.typical_height / 2) {
      suppress_scores(record_, alphabet_, kTallLabels);
      if (box.height() < int64_t{33} * options_.typical_height / 100) {
        suppress_scores(record_, alphabet_, kMiddleHeightLabels);
      }
    }
    const double tallness = static_cast<double>(box.height()) / box.width();
    const bool dot_like =
        tallness >= 0.6 && tallness <= 1.5 && 3 * box.height() < options_.line_height;
    // The cap keeps a boosted dot below 1, however sure the network already was.
    if (dot_like && alphabet_.has('.')) score('.') = std::min(score('.') + kDotBoost, 0.99);

    // These two are commas to the network; their place on the line tells them apart later.
    suppress_scores(record_, alphabet_, CharSet("'`"));
    pick_best(record_, alphabet_);
  }

  void check_for_small_i() {
    if (!options_.match_glyphs || !repertoire_.can_score('i') || !kStems.has(record_.character)) {
      return;
    }
    const std::string_view code = match_glyph_template(grid_).code;
    if (code != "i" && code != kGraveICode) return;
    // The stem drops to the runner-up's score before 'i' takes the best one, which also works when
    // 'i' is the runner-up. With l at 0.8, 1 at 0.15 and i at 0.02, l ends at 0.15 and i at 0.8,
    // so the confidence still fits.
    score(record_.character) = score(record_.runner_up);
    score('i') = record_.best_score;
    record_.character = 'i';
  }

  bool is_sharp_s() const {
    return options_.match_glyphs && repertoire_.admits(kSharpS) &&
           is_one_of(record_.character, "OUu") && match_glyph_template(grid_).code == kSharpSCode;
  }

  // The main network's score for "some symbol" goes to the symbol that its companion prefers.
  void read_symbol() {
    Scores symbols = scores_of(char_slot::kLatinSymbol);
    const bool sharp_s = is_sharp_s();
    // A template match for sharp s overrides both networks: all the weight goes to "some symbol",
    // and below the sharp s alone receives it.
    if (sharp_s) {
      record_.scores.fill(0);
      score(kSymbolLabel) = 1;
    }
    for (int k = 0; k < symbols.size(); ++k) {
      if (sharp_s) symbols[k] = symbol_network_characters[k] == kSharpS;
      if (!repertoire_.admits(symbol_network_characters[k])) symbols[k] = 0;
    }
    // Raising the symbols so that the best reaches 1 gives it the whole of the main network's
    // score. With symbols at 0.6 and 0.1 and "some symbol" at 0.8, they end at 0.8 and 0.4.
    const double raise = 1 - argmax_with_value(symbols).value;
    const double any_symbol = std::exchange(score(kSymbolLabel), 0);
    for (int k = 0; k < symbols.size(); ++k) {
      const char symbol = symbol_network_characters[k];
      score(symbol) = repertoire_.admits(symbol) ? (symbols[k] + raise) * any_symbol : 0;
    }
    pick_best(record_, alphabet_);
  }

  void read_mark() {
    constexpr char kDotAndOgonek = ';';
    record_.mark_scores.fill(0);
    if (options_.admitted_marks == CharSet()) return;
    const Scores scores = scores_of(char_slot::kLatinDiacritic);
    for (int k = 0; k < scores.size(); ++k) {
      if (options_.admitted_marks.has(kMarkLabels[k])) record_.mark_scores[k] = scores[k];
    }
    const Ranking ranking = argmax_scores(record_.mark_scores);
    const char best = kMarkLabels[ranking.best];
    const char second = kMarkLabels[ranking.second];
    record_.mark = best;
    record_.mark_confidence = ranking.margin;
    if (!kStems.has(record_.character)) return;
    // On a stem, a dot and an ogonek as the two best marks, in either order, are taken as both
    // being present.
    if (is_one_of(best, ".(") && is_one_of(second, ".(")) {
      record_.mark = kDotAndOgonek;
    } else if (best == '.') {
      // A dot over a stem belongs to the letter, so it turns the stem into an i where that is
      // admitted and does not remain as a mark.
      replace_char_candidate(record_, repertoire_, 'i');
      record_.clear_mark();
    }
  }

  // False if the character is not one of this specialist's.
  bool ask_specialist(int slot) {
    const std::string_view labels = kCharAlphabets[slot];
    // The labels before the garbage label are the characters this specialist tells apart.
    const CharSet group(labels.substr(0, labels.find(kGarbageLabel)));
    if (!group.has(record_.character)) return false;
    const char verdict = labels[argmax_with_value(scores_of(slot)).index];
    if (verdict == kGarbageLabel) {
      // Garbage means none of the group fits, so the choice passes to the characters outside it.
      suppress_scores(record_, alphabet_, group);
    } else if (alphabet_.has(verdict)) {
      std::swap(score(verdict), score(record_.character));
    }
    pick_best(record_, alphabet_);
    return true;
  }

  char_candidate_type& record_;
  InkCanvas& canvas_;
  const Repertoire& repertoire_;
  const Alphabet& alphabet_;
  const ReaderOptions& options_;
  CharScoreCache& cache_;
  CharGrid grid_;
};

}  // namespace

Scores CharScoreCache::scores_of(const CharGrid& grid, int slot) {
  // The slot is part of the key because different networks read the same grid. An existing entry
  // is left as it is, and the network runs only for a new one.
  const auto [known, added] = known_.try_emplace({slot, grid});
  if (added) known->second = run_char_network(grid, char_networks(), slot, kTextSampling.averaging);
  return known->second;
}

Alphabet line_alphabet(int slot) {
  if (slot < 0 || slot >= char_slot::kCount) return Alphabet();
  String labels(kCharAlphabets[slot]);
  // The symbols follow the network's own outputs, so its scores can be copied to the front of the
  // record's array unchanged.
  if (slot == char_slot::kLatinGeneric) labels += symbol_network_characters;
  return Alphabet(labels);
}

void reclassify_char_box(char_candidate_type& record, InkCanvas& canvas,
                         const Repertoire& repertoire, const ReaderOptions& options,
                         CharScoreCache& cache) {
  BoxReader(record, canvas, repertoire, options, cache).read();
}

void measure_char_components(char_candidate_type& record, const InkCanvas& canvas) {
  constexpr int kMostMarkRise = 5;
  record.empty_rows = 0;
  record.stroke_width = 1;
  if (record.is_space()) return;
  // The rise is one less than the height, so this catches boxes up to 6 pixels high.
  if (record.rise() <= kMostMarkRise && !kLowMarks.has(record.character)) {
    record.confidence = 0;
    return;
  }
  record.stroke_width = canvas.stroke_width(record);
  record.empty_rows = record.height() - canvas.inked_rows(record);
}

}  // namespace eqpx::textread
