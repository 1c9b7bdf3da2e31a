// Reads one line of a 1-bit page: boxes, their readings, the fit to the template, then the rules
// of position and context.

#include "engine/text/recognition/language/diacritics.h"
#include "engine/text/recognition/line/line_result.h"
#include "engine/text/recognition/line/split_trials.h"
#include "engine/text/recognition/recognize_text.h"
#include "engine/text/recognition/rules/address_repair.h"
#include "engine/text/recognition/rules/context_rules.h"
#include "engine/text/recognition/rules/date_repair.h"
#include "engine/text/recognition/rules/numeric_words.h"
#include "engine/text/recognition/rules/position_scores.h"
#include "engine/text/recognition/rules/punctuation.h"
#include "engine/text/recognition/rules/reference_lines.h"
#include "engine/text/recognition/templates/template_fit.h"

namespace eqpx {
namespace {

using namespace textread;

Repertoire make_repertoire(int slot, CharSet admitted) {
  // A double quote is read as two apostrophes, and the stem of an accented i or l as a 1.
  if (admitted.has('"')) admitted.add('\'');
  if (slot == char_slot::kLatinGeneric && admitted.meets(CharSet("li"))) admitted.add('1');
  return {line_alphabet(slot), admitted};
}

// Holds the state for reading one line. The line and the regions are held by reference and must
// outlive it. Among the members the template has to come before the repertoire, which is built
// from the template's characters.
class LineReader {
 public:
  LineReader(text_line_type& line, const Rect& page, const region_list_type& regions)
      : line_(line),
        page_(page),
        regions_(regions),
        canvas_(regions),
        template_(load_line_template(line.field_template, line.field_labels)),
        repertoire_(make_repertoire(line.net_index, template_.allowed)) {}

  // Segmentation comes first because it fills in a missing stroke width, which reader_options
  // passes on. Without boxes the line's text and words stay as they are. A candidate pass skips
  // the template, the baselines and the tidying, but still writes its result.
  Status read() {
    Segmentation segmentation = segment_line(line_, regions_, canvas_);
    if (segmentation.boxes.empty()) return Status::kOk;
    EQPX_TRY(
        classify_boxes(segmentation, canvas_, repertoire_, reader_options(segmentation.heights)));
    merge_quote_pairs(segmentation.boxes, repertoire_);
    EQPX_TRY(choose_characters(segmentation.boxes));
    measure_characters();
    measure_line();
    merge_quote_pairs(chars_, repertoire_);
    if (!line_.candidate_pass) {
      // This includes a line that has a template which did not fit.
      if (!follows_template_) tidy_free_text(segmentation.heights.median);
      if (line_.net_index == char_slot::kLatinGeneric) {
        for (char_candidate_type& record : chars_) settle_mark(record, line_.diacritic_list);
      }
    }
    write_line_result(chars_, line_);
    return Status::kOk;
  }

 private:
  ReaderOptions reader_options(const CharHeights& heights) const {
    return {.slot = line_.net_index,
            .line_height = heights.tall,
            .typical_height = line_.expected_char_height,
            .stroke_width = line_.stroke_width,
            .thin_bold_strokes = line_.bold_strokes,
            .match_glyphs = !line_.candidate_pass,
            .admitted_marks = find_admitted_marks(repertoire_.admitted, line_.diacritic_list)};
  }

  // fit.alternative stays null for free text and in a candidate pass, and the boxes then supply
  // their own pieces. follows_template_ is settled here, and both measure_line and read depend on
  // it, so this must run before them.
  Status choose_characters(CharBoxes& boxes) {
    TemplateFit fit;
    if (!template_.is_free_text && !line_.candidate_pass) {
      EQPX_TRY(fit_template(boxes, template_, repertoire_.alphabet, line_.partner_rule_flag, fit));
    }
    follows_template_ = fit.alternative != nullptr;
    if (follows_template_) {
      chars_ = std::move(fit.chars);
      EQPX_TRY(repair_date(chars_, template_, *fit.alternative, repertoire_, line_.language_flags));
    } else {
      chars_ = choose_pieces_per_box(boxes);
    }
    return Status::kOk;
  }

  // A space or a filler between boxes that touch comes out inside out.
  void normalize_boxes() {
    for (char_candidate_type& record : chars_) {
      // After clamping, a record from column 11 to column 10 is turned into one from 10 to 11.
      record.box() = record.clamped_to(page_);
      if (record.left > record.right) std::swap(record.left, record.right);
      if (record.top > record.bottom) std::swap(record.top, record.bottom);
    }
  }

  void measure_characters() {
    normalize_boxes();
    // Cutting a wide box shows that box's components alone, so the whole ink has to be put back
    // before measuring.
    canvas_.show_all();
    for (char_candidate_type& record : chars_) measure_char_components(record, canvas_);
  }

  void measure_line() {
    // Cleared before the early return, so that a candidate pass leaves no values from an earlier
    // reading.
    line_.baseline_fit = {};
    line_.blank_threshold = 0;
    if (line_.candidate_pass) return;
    line_.baseline_fit = fit_line_baselines(chars_, repertoire_.admitted);
    if (!follows_template_) rescore_by_position(chars_, repertoire_, line_.baseline_fit);
    if (follows_template_ && !line_.measure_blanks) return;
    const int64_t expected = std::max(line_.expected_char_height, 0);
    const baseline_fit_type& fit = line_.baseline_fit;
    const int64_t measured = fit.fitted ? truncate(fit.height() + 1) : expected;
    // With an expected height of 30, a fitted height of 50 gives 51 and is held to 45; at 50
    // percent the threshold is 22.5. An expected height of 0 makes both limits 0, and the
    // threshold with them.
    const int64_t height = std::clamp<int64_t>(measured, expected / 2, 3 * expected / 2);
    line_.blank_threshold = static_cast<double>(height) * line_.blank_percent / 100;
  }

  void insert_spaces_and_apply_context() {
    if (repertoire_.admits(' ')) {
      const int height = std::max(round_half_up(line_.baseline_fit.height()), 0);
      insert_spaces_by_gap(chars_, height, line_.space_gap_percent);
    }
    apply_context_rules(chars_, repertoire_, line_.context_rules_flag != 0,
                        line_.partner_rule_flag);
  }

  void end_at_wide_space() {
    // With a height of 40 and 250 percent the limit is 100. The first space that reaches it goes
    // together with what follows; if there is none, the erased range is empty.
    const int limit = round_half_up(line_.space_cut_percent * line_.baseline_fit.height() / 100);
    const auto wide = std::ranges::find_if(chars_, [&](const char_candidate_type& record) {
      return record.is_space() && record.reach() >= limit;
    });
    chars_.erase(wide, chars_.end());
  }

  // Small marks are classified before the context rules look at the line. Boxes are normalized
  // again after cleaning, because spaces have been inserted since the last time.
  void tidy_free_text(int median_height) {
    const baseline_fit_type& fit = line_.baseline_fit;
    classify_small_marks(chars_, repertoire_.admitted, fit, canvas_);
    insert_spaces_and_apply_context();
    clean_recognized_line(chars_, repertoire_, fit);
    normalize_boxes();
    if (repertoire_.admits(' ')) {  // What was cleaned away has left new gaps and new neighbours.
      // The old spaces go first, so that gaps are judged between the characters that remain.
      std::erase_if(chars_, [](const char_candidate_type& record) { return record.is_space(); });
      insert_spaces_and_apply_context();
    }
    if (line_.context_rules_flag == 0) apply_numeric_word_rules(chars_, repertoire_);
    if (line_.label.find("Address") != String::npos) repair_address(chars_, repertoire_);
    if (!line_.keep_wide_spaces) end_at_wide_space();
    // Cleaning or the cut at a wide space may have left no characters, and front() needs one.
    if (!chars_.empty() && chars_.front().left == 0) {
      drop_left_edge_noise(chars_, {round_half_up(fit.cap_line), round_half_up(fit.baseline)},
                           median_height);
    }
  }

  text_line_type& line_;
  const Rect page_;
  const region_list_type& regions_;
  InkCanvas canvas_;
  const LineTemplate template_;
  const Repertoire repertoire_;
  Chars chars_;
  bool follows_template_ = false;
};

}  // namespace

// The regions live here because the reader refers to them throughout read(). If finding them
// fails, the line has not been changed.
Status recognize_text_line_bitonal(text_line_type& line, ImageView page) {
  region_list_type regions;
  EQPX_TRY(find_line_regions(line, page, regions));
  return LineReader(line, page.bounds(), regions).read();
}

}  // namespace eqpx
