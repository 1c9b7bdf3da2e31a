/*
 * Copies a line's parallel character arrays into one list; `chain` keeps its default of -1, which
 * marks a reading as unclaimed.
 */
#include "engine/text/recognition/gray/zone_char.h"

#include "engine/text/lines/upright_box.h"

namespace eqpx::textread {

ZoneChars collect_line_chars(const text_line_type& line, int level) {
  // A value a hair below zero still counts as zero.
  constexpr double kLeastConfidence = -0.001;
  ZoneChars chars;
  for (size_t i = 0; i < line.text.size(); ++i) {
    if (line.text[i] == ' ' || line.char_conf[i] < kLeastConfidence) continue;
    chars.push_back({upright_box(line.char_boxes[i]), line.text[i], line.char_conf[i],
                     line.char_marks[i], line.char_mark_conf[i], level});
  }
  return chars;
}

}  // namespace eqpx::textread
