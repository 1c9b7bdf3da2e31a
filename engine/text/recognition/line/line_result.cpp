/*
 * Copies the final characters into the line record and derives the stroke width and the word list
 * from them. write_line_result needs the line's baseline_fit to be set by then, as the stroke
 * width is divided by its height.
 */
#include "engine/text/recognition/line/line_result.h"

namespace eqpx::textread {
namespace {

// A mean over the characters that read well, weighted by their scores.
int stroke_width_percent(const Chars& chars, const baseline_fit_type& fit) {
  double best = 0;
  for (const char_candidate_type& record : chars) best = std::max(best, record.best_score);
  int64_t total_weight = 0;
  int64_t weighted_widths = 0;
  for (const char_candidate_type& record : chars) {
    // With a best score of 0.9, a character at 0.45 or below has no say.
    if (record.is_space() || record.best_score <= best / 2) continue;
    const int64_t weight = truncate(record.best_score * 1000);
    total_weight += weight;
    weighted_widths += weight * record.stroke_width;
  }
  const float height = fit.height() + 1;
  // Without a usable weight or height the result is 1. Otherwise a mean width of 5 at a height of
  // 50 gives 10.
  if (total_weight <= 0 || !fit.fitted || height <= 0) return 1;
  const float percent =
      static_cast<float>(weighted_widths * 100) / height / static_cast<float>(total_weight);
  return std::max(1, round_half_up(percent));
}

// The last word that a line has room for takes all the rest.
Vector<text_word_type> find_words(const Chars& chars) {
  Vector<text_word_type> words;
  const int count = count_of(chars);
  for (int first = 0; first < count; ++first) {
    if (chars[first].is_space()) continue;
    int end = first + 1;
    while (end < count && !chars[end].is_space()) ++end;
    // This word may have spaces inside it; one at the very end of the line is left out.
    if (count_of(words) == kMaxLineWords - 1) end = count - chars.back().is_space();
    Rect box = chars[first];
    for (int i = first + 1; i < end; ++i) box = box.united_with(chars[i]);
    words.push_back({corners_of(box), first, end - first});
    // end is at a space or past the last character, so the loop's own step skips no part of a
    // word.
    first = end;
  }
  return words;
}

}  // namespace

void write_line_result(const Chars& chars, text_line_type& line) {
  if (!chars.empty()) line.resize_text(0);
  for (const char_candidate_type& record : chars) {
    line.append_char(record.written(), record.confidence, record.mark,
                     argmax_scores(record.mark_scores).margin, corners_of(record));
  }
  line.stroke_width = stroke_width_percent(chars, line.baseline_fit);
  if (Vector<text_word_type> words = find_words(chars); !words.empty())
    line.words = std::move(words);
}

}  // namespace eqpx::textread
