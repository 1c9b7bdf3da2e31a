/*
 * Chooses how many characters each box gives, either freely by confidence or so that the line
 * fills a template. For a template, each alternative is tried with many distributions of its
 * required characters over the boxes; every trial is folded to what its positions admit and rated,
 * and the best over all alternatives is kept. The winner is then given its fixed spaces, its
 * spelling and its marks. Fillers put in for one alternative stay in the caller's boxes for the
 * next ones.
 */
#include "engine/text/recognition/templates/template_fit.h"

#include <numeric>

#include "engine/text/recognition/chars/confusables.h"
#include "engine/text/recognition/reading_quality.h"
#include "engine/text/recognition/templates/fillers.h"
#include "engine/text/recognition/templates/template_walk.h"

namespace eqpx::textread {
namespace {

constexpr int kMaxChosenChars = 1020;
constexpr int kMaxEvaluations = 1000;  // For each alternative.
constexpr int kEdgeSpaceWidth = 10;    // Pixels.

double weakest_confidence(const Chars& pieces) {
  // No pieces give -1, so a trial that was not made loses to any whole of confidence 0 or more.
  double weakest = pieces.empty() ? -1 : pieces.front().confidence;
  for (const char_candidate_type& piece : pieces) weakest = std::min(weakest, piece.confidence);
  return weakest;
}

double best_confidence(const CharBox& box) {
  double best = box.whole.confidence;
  for (const Chars* trial : {&box.halves, &box.thirds}) {
    for (const char_candidate_type& piece : *trial) best = std::max(best, piece.confidence);
  }
  return best;
}

int capacity_of(const CharBoxes& boxes) {
  int capacity = 0;
  for (const CharBox& box : boxes) capacity += box.max_pieces();
  return capacity;
}

// The ways to take a given number of characters from the boxes. The first gives all it can to the
// most confident boxes; each later one moves a character on to less confident ones.
class Assignments {
 public:
  explicit Assignments(const CharBoxes& boxes)
      : boxes_(boxes), order_(boxes.size()), counts_(boxes.size()) {
    // Ranks the boxes by their best reading, whole or in pieces; the index settles ties, so the
    // order is the same on each run.
    std::iota(order_.begin(), order_.end(), 0);
    std::ranges::sort(order_, {},
                      [&](int box) { return std::pair(-best_confidence(boxes[box]), box); });
  }

  // The characters that each box gives, in the order of the line.
  std::span<const int> counts() const { return counts_; }

  // These two are false when there is no such assignment.
  bool start(int total) { return hand_out(total, 0) && skip_impossible(); }
  bool advance() { return move_one_on(count_of(order_) - 1) && skip_impossible(); }

 private:
  bool hand_out(int pool, int first_rank) {
    // Sets every box from `first_rank` on, to 0 once the pool is used up, so nothing of the
    // previous assignment remains. A pool left over means that the boxes cannot give so many.
    for (int box : std::span(order_).subspan(first_rank)) {
      pool -= counts_[box] = std::min(boxes_[box].max_pieces(), pool);
    }
    return pool == 0;
  }

  // Takes a character from the last box up to `last_rank` whose successors have room for it.
  bool move_one_on(int last_rank) {
    // Walks back from the least confident box, adding up what the later boxes hold and could hold.
    // Three boxes of one character each that must give two go through 1 1 0, 1 0 1 and 0 1 1.
    int pool = 0;
    int room = 0;
    for (int rank = count_of(order_) - 1; rank >= 0; --rank) {
      int& count = counts_[order_[rank]];
      if (rank <= last_rank && count > 0 && pool < room) {
        --count;
        // Cannot fail, as the later boxes have room for more than `pool`.
        return hand_out(pool + 1, rank + 1);
      }
      pool += count;
      room += boxes_[order_[rank]].max_pieces();
    }
    return false;
  }

  // A box with thirds may lack halves. Nothing that follows such a choice needs to be visited.
  bool skip_impossible() {
    for (;;) {
      const auto impossible = std::ranges::find_if(
          order_, [&](int box) { return counts_[box] == 2 && boxes_[box].halves.empty(); });
      if (impossible == order_.end()) return true;
      // Moving on at this rank passes over all assignments that share the impossible choice,
      // instead of going through them one by one.
      if (!move_one_on(static_cast<int>(impossible - order_.begin()))) return false;
    }
  }

  const CharBoxes& boxes_;
  Vector<int> order_;
  Vector<int> counts_;
};

// Two bars side by side are the stems of one letter.
bool has_twin_bars(std::span<const char_candidate_type> pieces) {
  return std::ranges::adjacent_find(pieces, [](const auto& a, const auto& b) {
           return a.character == '|' && b.character == '|';
         }) != pieces.end();
}

class TemplateSearch {
 public:
  TemplateSearch(CharBoxes& boxes, const Alphabet& alphabet, TemplateFit& best)
      : boxes_(boxes), alphabet_(alphabet), best_(best), segmented_capacity_(capacity_of(boxes)) {}

  Status try_alternative(const field_template_type& alternative) {
    // Compares the capacity from before any filler, so an alternative is judged by what the image
    // gave and not by fillers from an earlier one.
    if (segmented_capacity_ < alternative.required)
      align_chars_to_field_template(boxes_, alternative);
    EQPX_TRY(mark_positions(alternative));
    int evaluations = 0;
    // With one box for each character the plain reading is tried first, so that it is rated even
    // if the limit on evaluations cuts the search short.
    if (count_of(boxes_) == alternative.required) {
      evaluate(alternative, Vector<int>(boxes_.size(), 1));
      ++evaluations;
    }
    Assignments assignments(boxes_);
    for (bool more = assignments.start(alternative.required);
         more && evaluations++ < kMaxEvaluations; more = assignments.advance()) {
      evaluate(alternative, assignments.counts());
    }
    return Status::kOk;
  }

 private:
  Status mark_positions(const field_template_type& alternative) {
    positions_.clear();
    for (const field_template_item_type& item : alternative.items) {
      if (item.is_fixed_space() || item.min == 0) continue;
      const AdmittedOutputs outputs = mark_allowed_alphabet(alphabet_, item.allowed);
      // A position for which the alphabet has no output can never be filled, so the search ends
      // with an error.
      if (outputs.empty()) return Status::kImageProcessing;
      positions_.insert(positions_.end(), item.min, outputs);
    }
    return Status::kOk;
  }

  void evaluate(const field_template_type& alternative, std::span<const int> counts) {
    trial_.clear();
    confidences_.clear();
    for (size_t box = 0; box < counts.size(); ++box) {
      const std::span<const char_candidate_type> pieces = boxes_[box].pieces(counts[box]);
      // Tested within one box, so bars from two neighbouring boxes are still accepted.
      if (has_twin_bars(pieces)) return;
      trial_.insert(trial_.end(), pieces.begin(), pieces.end());
    }
    for (size_t position = 0; position < trial_.size(); ++position) {
      // Works on copies, because the same pieces are needed again for other positions. The counts
      // add up to the required number, which is also the size of `positions_`, so the index stays
      // in range.
      fold_scores(trial_[position], alphabet_, positions_[position]);
      confidences_.push_back(trial_[position].confidence);
    }
    const ReadingQuality quality = count_low_confidence_chars(written_text(trial_), confidences_);
    if (!is_better_recognition(0, best_quality_, quality)) return;
    best_quality_ = quality;
    best_.alternative = &alternative;
    // Swapping avoids a copy; trial_ gets the former best, which the next call clears.
    best_.chars.swap(trial_);
  }

  CharBoxes& boxes_;
  const Alphabet& alphabet_;
  TemplateFit& best_;
  const int segmented_capacity_;
  ReadingQuality best_quality_;
  Vector<AdmittedOutputs> positions_;
  Chars trial_;
  Vector<double> confidences_;
};

void insert_fixed_space(Chars& chars, int position) {
  if (chars.empty() || is_full(chars)) return;
  char_candidate_type space;
  space.character = ' ';
  space.confidence = space.best_score = 1;
  space.clear_mark();
  // Gives the space its rows. Between two characters it fills the gap; at either end of the line
  // it is 10 pixels wide.
  const Rect neighbour = chars[std::max(position - 1, 0)];
  space.box() = neighbour;
  space.left = position > 0 ? neighbour.right + 1 : neighbour.left - kEdgeSpaceWidth;
  space.right =
      position < count_of(chars) ? chars[position].left - 1 : neighbour.right + kEdgeSpaceWidth;
  chars.insert(chars.begin() + position, space);
}

// A letter gets the mark that it is written with in the class of its position.
Status take_template_marks(Chars& chars, const LineTemplate& line_template, int alternative) {
  TemplateWalk walk;
  EQPX_TRY(TemplateWalk::start(line_template.text, alternative, walk));
  // The walk moves in step with the characters, fixed spaces included. A template that ends before
  // them is an error, while one that goes on after them is not.
  for (int position = 0; position < count_of(chars); ++position) {
    const std::string_view codes = walk.codes();
    if (codes.empty()) return return_error(Status::kImageProcessing);
    char_candidate_type& record = chars[position];
    if (const size_t at = codes.find(record.character);
        at != codes.npos && at < walk.marks().size()) {
      record.mark = walk.marks()[at];
      record.mark_confidence = 1;
      for (size_t k = 0; k < kMarkLabels.size(); ++k) {
        record.mark_scores[k] = kMarkLabels[k] == record.mark;
      }
    }
    const bool more = position + 1 < count_of(chars);
    if (more && !walk.next()) return return_error(Status::kImageProcessing);
  }
  return Status::kOk;
}

Status spell_as_template(TemplateFit& fit, const LineTemplate& line_template,
                         const Alphabet& alphabet, int zero_width_percent) {
  Chars& chars = fit.chars;
  int position = 0;
  for (const field_template_item_type& item : fit.alternative->items) {
    // The inserted space then takes this item's one position in the loop below, which keeps items
    // and characters in step.
    if (item.is_fixed_space()) insert_fixed_space(chars, position);
    for (int i = 0; i < item.min && position < count_of(chars); ++i, ++position) {
      map_char_to_template(chars[position], item.allowed, alphabet, zero_width_percent);
    }
  }
  // The run of a run alternative has no positions to walk.
  if (fit.alternative->is_run) return Status::kOk;
  // Comes last, because marks are looked up by the characters that map_char_to_template leaves.
  return take_template_marks(chars, line_template, line_template.index_of(*fit.alternative));
}

}  // namespace

Chars choose_pieces_per_box(const CharBoxes& boxes) {
  Chars chars;
  chars.reserve(boxes.size());
  for (const CharBox& box : boxes) {
    const double whole = box.whole.confidence;
    const double halves = weakest_confidence(box.halves);
    const double thirds = weakest_confidence(box.thirds);
    // A trial is as good as its weakest piece, and on a tie the whole wins. With a whole of 0.5
    // and halves of 0.7 and 0.6, two pieces are taken, unless the weakest third is above 0.6.
    const int count = whole < halves && thirds <= halves ? 2 : whole < thirds ? 3 : 1;
    const std::span<const char_candidate_type> pieces = box.pieces(count);
    chars.insert(chars.end(), pieces.begin(), pieces.end());
  }
  if (count_of(chars) > kMaxChosenChars) chars.resize(kMaxChosenChars);
  return chars;
}

Status fit_template(CharBoxes& boxes, const LineTemplate& line_template, const Alphabet& alphabet,
                    int zero_width_percent, TemplateFit& fit) {
  fit = {};
  TemplateSearch search(boxes, alphabet, fit);
  for (const field_template_type& alternative : line_template.alternatives) {
    EQPX_TRY(search.try_alternative(alternative));
  }
  // A line cut to the limit is returned without spaces, spelling or marks from the template.
  if (count_of(fit.chars) > kMaxChosenChars) {
    fit.chars.resize(kMaxChosenChars);
    return Status::kOk;
  }
  // If no trial was accepted the status is still kOk, so the caller has to look for a null
  // `alternative`. Otherwise it points into `line_template`, which must outlive the fit.
  return fit.alternative ? spell_as_template(fit, line_template, alphabet, zero_width_percent)
                         : Status::kOk;
}

}  // namespace eqpx::textread
