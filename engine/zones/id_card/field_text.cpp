#include "engine/zones/id_card/field_text.h"

#include <cmath>

namespace eqpx {
namespace {

constexpr double kWeak = 0.15;
constexpr double kBlankMajority = 0.44999999999999996;  // Just under 0.45.

bool is_mark(char c) { return std::string_view("-.,'`\"_ ", 9).find(c) != std::string_view::npos; }

int length(const text_line_type& line) { return count_of(line.text); }

void remove_char(text_line_type& line, int i) { line.erase_chars(i, 1); }

void trim_leading_marks(text_line_type& line) {
  while (length(line) > 0 && is_mark(line.text[0])) remove_char(line, 0);
}

void trim_trailing_marks(text_line_type& line, bool keep_end_comma) {
  while (length(line) > 0) {
    const int last = length(line) - 1;
    const char c = line.text[last];
    if (!is_mark(c)) return;
    if (!(keep_end_comma && (c == '.' || c == ','))) {
      remove_char(line, last);
      continue;
    }
    if (last == 0) return;
    const char before = line.text[last - 1];
    if (before == ' ') {
      // The comma takes the space's place, with its box and confidences.
      line.text[last - 1] = c;
      remove_char(line, last);
    } else if (before == '.' || before == ',') {
      remove_char(line, last);
    } else {
      return;
    }
  }
}

// Whether most characters are weak, for a field that may be blank.
bool mostly_weak(const text_line_type& line) {
  int weak = 0, sure = 0;
  for (int i = 0; i < length(line); ++i) {
    if (line.text[i] == ' ') continue;
    (line.char_conf[i] < kBlankMajority ? weak : sure)++;
  }
  return weak >= sure;
}

int char_size(const text_line_type& line) {
  int64_t sum = 0;
  int count = 0;
  for (int i = 0; i < length(line); ++i) {
    if (line.char_conf[i] < kWeak) continue;
    const tetragon_type& box = line.char_boxes[i];
    sum += static_cast<int>(box.bottom_left.y - box.top_left.y + 1);
    ++count;
  }
  if (count > 0) return static_cast<int>(sum / count);
  return static_cast<int>(line.baseline_fit.baseline) -
         static_cast<int>(line.baseline_fit.cap_line) + 1;
}

double box_width(const text_line_type& line, int i) {
  return line.char_boxes[i].top_right.x - line.char_boxes[i].top_left.x;
}

void strip_spaces(text_line_type& line) {
  while (length(line) > 0 && line.text.back() == ' ') remove_char(line, length(line) - 1);
  while (length(line) > 0 && line.text.front() == ' ') remove_char(line, 0);
}

}  // namespace

bool is_free_text_template(std::string_view pattern) {
  return pattern.empty() || pattern.starts_with("1:9999");
}

void trim_field_marks(text_line_type& line, bool keep_end_comma, bool aligned_left,
                      bool aligned_right) {
  if (!is_free_text_template(line.field_template)) return;
  if (!aligned_left) trim_leading_marks(line);
  if (!aligned_right) trim_trailing_marks(line, keep_end_comma);
}

namespace {

// What the clean-up of a free-text field goes by: which ends the template aligns, whether an end
// comma stays, and the size of a character in pixels.
struct FieldEnds {
  bool left = false;
  bool right = false;
  bool keep_end_comma = false;
  int char_size = 0;
  double line_left = 0;  // Page columns of the line's top edge.
  double line_right = 0;
};

// Characters whose boxes lie beyond the line's ends, and leading spaces.
void drop_chars_outside_line(text_line_type& line, const FieldEnds& ends) {
  while (length(line) > 0 &&
         (line.text[0] == ' ' || line.char_boxes[0].top_right.x < ends.line_left)) {
    remove_char(line, 0);
  }
  while (length(line) > 0 && line.char_boxes[length(line) - 1].top_left.x > ends.line_right) {
    const int last = length(line) - 1;
    const bool space_before = last > 0 && line.text[last - 1] == ' ';
    line.erase_chars(space_before ? last - 1 : last, space_before ? 2 : 1);
  }
}

// Text that keeps away from an aligned end is not the field's own: the field is blank.
void clear_if_off_aligned_ends(text_line_type& line, const FieldEnds& ends) {
  if (!line.measure_blanks || length(line) == 0) return;
  const bool starts_late =
      line.char_boxes[0].top_left.x > static_cast<int>(line.corners.top_left.x) + ends.char_size;
  const bool ends_early = line.char_boxes[length(line) - 1].top_right.x <
                          static_cast<int>(line.corners.bottom_right.x) - ends.char_size;
  if ((ends.left && !ends.right && starts_late) || (ends.right && !ends.left && ends_early) ||
      (ends.left && ends.right && starts_late && ends_early)) {
    line.clear_text();
  }
}

// Past a space much wider than a character lies a neighbouring field: it goes, on the side away
// from the aligned end.
void cut_at_wide_space(text_line_type& line, const FieldEnds& ends) {
  const int wide = static_cast<int>(1000.0 * ends.char_size + 0.5);
  if (ends.left && !ends.right && length(line) >= 3) {
    for (int i = 1; i + 1 < length(line); ++i) {
      if (line.text[i] == ' ' && box_width(line, i) > wide) {
        line.resize_text(i);
        return;
      }
    }
  } else if (!ends.left) {
    if (ends.right && length(line) >= 3) {
      for (int i = length(line) - 1; i >= 2; --i) {
        if (line.text[i] == ' ' && box_width(line, i) > wide) {
          line.erase_chars(0, i + 1);
          break;
        }
      }
    }
    trim_leading_marks(line);
  }
}

// Weak characters at the start: dropped when the next one still starts near the line's left end,
// or when the start is free.
void drop_weak_start(text_line_type& line, const FieldEnds& ends) {
  while (length(line) > 0 && line.char_conf[0] < kWeak) {
    int next = 1;
    while (next < length(line) && line.text[next] == ' ') ++next;
    if (next < length(line) &&
        line.char_boxes[next].top_left.x < static_cast<int>(ends.line_left) + ends.char_size / 2) {
      line.erase_chars(0, next);
    } else if (!ends.left) {
      remove_char(line, 0);
    } else {
      return;
    }
  }
}

// Spaces, marks and weak characters at the end.
void drop_weak_end(text_line_type& line, const FieldEnds& ends) {
  while (length(line) > 0) {
    const int last = length(line) - 1;
    const char ch = line.text[last];
    if (ch == ' ') {
      remove_char(line, last);
    } else if (is_mark(ch)) {
      const int before = length(line);
      trim_trailing_marks(line, ends.keep_end_comma);
      if (length(line) == before) return;
    } else if (line.char_conf[last] < kWeak) {
      remove_char(line, last);
    } else {
      return;
    }
  }
}

// The clean-up of a run template's field, such as "1:9999[A-Z ]".
void clean_run_field(text_line_type& line, const FieldEnds& ends) {
  cut_at_wide_space(line, ends);
  if (!ends.right) trim_trailing_marks(line, ends.keep_end_comma);
  drop_weak_start(line, ends);
  drop_weak_end(line, ends);
  if (line.measure_blanks && length(line) > 0 && mostly_weak(line)) line.clear_text();
  if (!ends.left) trim_leading_marks(line);
  if (!ends.right) trim_trailing_marks(line, ends.keep_end_comma);
  // A lone character set apart at the free start.
  if (!ends.left && length(line) >= 2 && line.text[1] == ' ' &&
      box_width(line, 1) > 3 * ends.char_size) {
    line.erase_chars(0, 2);
  }
}

// A lone character set apart at the free end.
void drop_lone_end_char(text_line_type& line, const FieldEnds& ends) {
  if (ends.right || length(line) < 2) return;
  const int i = length(line) - 2;
  if (line.text[i] == ' ' && box_width(line, i) > 3 * ends.char_size) line.erase_chars(i, 2);
}

}  // namespace

void clean_field_text(text_line_type& line) {
  const std::string_view pattern = line.field_template;
  if (!is_free_text_template(pattern)) {
    if (line.measure_blanks && mostly_weak(line)) line.clear_text();
    strip_spaces(line);
    return;
  }
  FieldEnds ends{.left = line.aligned_left,
                 .right = line.aligned_right,
                 .keep_end_comma = !line.drop_end_comma,
                 .line_left = line.corners.top_left.x,
                 .line_right = line.corners.top_right.x};
  drop_chars_outside_line(line, ends);
  ends.char_size = char_size(line);
  clear_if_off_aligned_ends(line, ends);
  if (pattern.starts_with("1:9999")) clean_run_field(line, ends);
  drop_lone_end_char(line, ends);
  strip_spaces(line);
}

}  // namespace eqpx
