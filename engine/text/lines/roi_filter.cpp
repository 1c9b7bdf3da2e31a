/*
 * Filters lines by a region, either dropping whole lines or cutting each down to its first run of
 * words inside. Trimming keeps words, text, characters and corners in step, so its cuts depend on
 * their order.
 */
#include "engine/text/lines/roi_filter.h"

#include "engine/core/geometry.h"

namespace eqpx {
namespace {

// Needs at least one word, ordered from left to right, as the sides come from the first and last.
// A right edge of 120.2 becomes 121, while 120.0 stays 120.
Rect box_of_words(const Vector<text_word_type>& words) {
  constexpr double kRoundUp = 0.999;
  const tetragon_type& first = words.front().corners;
  const tetragon_type& last = words.back().corners;
  double top = first.top_left.y;
  double bottom = first.bottom_left.y;
  for (const text_word_type& word : words) {
    top = std::min({top, word.corners.top_left.y, word.corners.top_right.y});
    bottom = std::max({bottom, word.corners.bottom_left.y, word.corners.bottom_right.y});
  }
  return {truncate(std::min(first.top_left.x, first.bottom_left.x)), truncate(top),
          truncate(std::max(last.top_right.x, last.bottom_right.x) + kRoundUp),
          truncate(bottom + kRoundUp)};
}

void trim_words(const tetragon_type& roi, text_line_type& line) {
  Vector<text_word_type>& words = line.words;
  if (words.empty()) return;
  const auto inside = [&](const auto& word) { return tetragons_intersect(word.corners, roi); };
  const auto first = std::ranges::find_if(words, inside);
  if (first == words.end()) return line.clear_text();

  const int length = count_of(line.text);
  // Read before `words` is replaced, which invalidates `first`. The end is cut before the start,
  // while offsets still count from the old beginning: a word at offset 4 with length 5 resizes the
  // text to 9, then 4 characters go and its offset becomes 0.
  const int start = first == words.begin() ? 0 : std::clamp(first->text_offset, 0, length);
  words = Vector<text_word_type>(first, std::find_if_not(first, words.end(), inside));
  line.resize_text(std::clamp(words.back().text_offset + words.back().text_length, start, length));
  line.erase_chars(0, start);
  for (text_word_type& word : words) word.text_offset -= start;
  line.corners = corners_of(box_of_words(words));
}

}  // namespace

void filter_text_lines_by_roi(RoiFilter filter, const tetragon_type& roi,
                              text_line_list_type& list) {
  if (filter == RoiFilter::kDropLines) {
    std::erase_if(list.lines,
                  [&](const auto& line) { return !tetragons_intersect(line.corners, roi); });
  } else {
    for (text_line_type& line : list.lines) trim_words(roi, line);
  }
}

}  // namespace eqpx
