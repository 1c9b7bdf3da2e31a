#include "engine/text/recognition/line/split_trials.h"

#include "engine/text/recognition/chars/confusables.h"
#include "engine/text/recognition/chars/score_filters.h"
#include "engine/text/recognition/rules/split_pairs.h"

namespace eqpx::textread {
namespace {

constexpr double kSolidStrokes = 2.15;  // A column with this many stroke widths of ink is not cut.
constexpr double kSureConfidence = 0.6;
constexpr double kLeastRoundness = 0.15;  // Anything slimmer is a single stroke.

struct BoxClassifier {
  InkCanvas& canvas;
  const Repertoire& repertoire;
  const ReaderOptions& options;
  const AdmittedOutputs outputs;
  const CharHeights heights;
  CharScoreCache scores{};

  void classify(CharBox& box) {
    char_candidate_type& whole = box.whole;
    canvas.show(box.components);
    score(whole);
    const bool doubtful = whole.confidence < kSureConfidence &&
                          whole.slant_confidence > kLeastRoundness &&
                          whole.rise() >= heights.tall / 2;
    if (doubtful || whole.reach() > 4 * heights.tall / 3) {
      box.halves = read_trial(whole, cut_in_two(whole));
    }
    if (whole.reach() >= 9 * heights.tall / 10) box.thirds = read_trial(whole, cut_in_three(whole));
  }

  void score(char_candidate_type& record) {
    reclassify_char_box(record, canvas, repertoire, options, scores);
    filter_scores_by_aspect(record, repertoire.alphabet);
    filter_scores_by_height(record, repertoire.alphabet, heights.median);
    fold_scores(record, repertoire.alphabet, outputs);
  }

  Chars read_trial(char_candidate_type& whole, Chars pieces) {
    if (pieces.empty() || std::ranges::any_of(pieces, &Rect::empty)) return {};
    for (char_candidate_type& piece : pieces) score(piece);
    merge_split_char_pairs(whole, pieces, repertoire);
    return pieces;
  }

  bool is_solid(const Rect& box, int x) const {
    return canvas.ink_in_column(box, x) >= kSolidStrokes * std::max(options.stroke_width, 1);
  }

  Chars cut_in_two(const char_candidate_type& whole) const {
    const int cut = middle_cut(canvas, whole);
    const bool solid = is_solid(whole, cut);
    if (solid && to_upper(whole.character) != 'W') return {};
    Chars pieces = {slice_of(whole, canvas, {whole.left, cut}),
                    slice_of(whole, canvas, {cut + 1, whole.right})};
    if (solid) {  // Perhaps an I that touches a V.
      pieces[0].right = (whole.left + cut) / 2;
      pieces[1].left = pieces[0].right + 1;
    }
    return pieces;
  }

  // Each cut is tried as the first one, with the other halving what is left.
  Chars cut_in_three(const char_candidate_type& whole) const {
    const int width = whole.width();
    const auto cut_near = [&](int x) { return canvas.lightest_column(whole, x, width / 9); };
    const auto ink_of = [&](Interval cuts) {
      return canvas.ink_in_column(whole, cuts.first) + canvas.ink_in_column(whole, cuts.last);
    };
    const int left = cut_near(whole.left + width / 3);
    const int right = cut_near(whole.left + 2 * width / 3);
    const Interval left_first = {left, cut_near(left + (whole.right + 1 - left) / 2)};
    const Interval right_first = {cut_near(whole.left + (right + 1 - whole.left) / 2), right};
    const Interval cuts = ink_of(right_first) < ink_of(left_first) ? right_first : left_first;
    if (is_solid(whole, cuts.first) || is_solid(whole, cuts.last)) return {};
    return {slice_of(whole, canvas, {whole.left, cuts.first}),
            slice_of(whole, canvas, {cuts.first + 1, cuts.last}),
            slice_of(whole, canvas, {cuts.last + 1, whole.right})};
  }
};

}  // namespace

Status classify_boxes(Segmentation& segmentation, InkCanvas& canvas, const Repertoire& repertoire,
                      const ReaderOptions& options) {
  BoxClassifier classifier{canvas, repertoire, options,
                           mark_allowed_alphabet(repertoire.alphabet, repertoire.admitted),
                           segmentation.heights};
  if (classifier.outputs.empty()) return Status::kImageProcessing;
  for (CharBox& box : segmentation.boxes) classifier.classify(box);
  return Status::kOk;
}

}  // namespace eqpx::textread
