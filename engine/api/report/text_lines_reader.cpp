/*
 * Rebuilds text line records in one forward pass, looking for each key in turn and taking the
 * value behind it. Reader works on the caller's own view and drops what it has read, so its steps
 * must run in the order of the text: placement, recognition setup, characters, confidences, words.
 * The last two also need the characters already in the line, to know how many confidences to take
 * and where words start. A step that returns false ends the pass; lines completed before it stay
 * in the list.
 */
#include "engine/api/report/text_lines_reader.h"

#include <algorithm>
#include <charconv>

#include "engine/api/report/glyph_text.h"
#include "engine/api/text_scan.h"
#include "engine/records/network_slots.h"
#include "numeric/tetragon.h"

namespace eqpx {
namespace {

constexpr int kLineKindCount = 12;
// Only a placeholder while characters are appended: read_confidences then overwrites every entry
// of char_conf.
constexpr double kUnratedConfidence = 100.0;

// Decodes the escape after a backslash. Writers escape only ASCII, and older ones wrote backslashes
// as they were, so anything else is taken literally.
char take_escape(std::string_view& text) {
  // The two strings run in parallel: "n" stands at index 5 of the first, and index 5 of the second
  // is the line feed.
  constexpr std::string_view kNames = "\"\\/bfnrt";
  constexpr std::string_view kValues = "\"\\/\b\f\n\r\t";
  if (const size_t index = text.empty() ? kNames.npos : kNames.find(text[0]);
      index != kNames.npos) {
    text.remove_prefix(1);
    return kValues[index];
  }
  // Both digits must be hexadecimal and the code below 0x80: u0041 gives "A", while u00e9 is left
  // in the text behind a literal backslash.
  unsigned code = 0;
  if (text.size() >= 5 && text.starts_with("u00") &&
      std::from_chars(&text[3], &text[3] + 2, code, 16).ptr == &text[3] + 2 && code < 0x80) {
    text.remove_prefix(5);
    return static_cast<char>(code);
  }
  // Nothing has been removed, so the character after the backslash is read next as ordinary text.
  return '\\';
}

// Every step returns false if the text is malformed.
class Reader {
 public:
  explicit Reader(std::string_view& text) : text_(text) {}

  // A count of 0 is valid and leaves only the closing brace to pass.
  bool read_object(Vector<text_line_type>& lines) {
    int count = 0;
    if (!read_count("Num\":", count)) return false;
    for (int i = 0; i < count; ++i) {
      text_line_type line;
      if (!read_placement(line) || !read_recognition_setup(line) || !read_characters(line) ||
          !read_confidences(line) || !read_words(line) || !skip_past(text_, "}")) {
        return false;
      }
      lines.push_back(std::move(line));
    }
    return skip_past(text_, "}");
  }

 private:
  // A missing number counts as 0.
  bool read_count(std::string_view key, int& count) {
    if (!skip_past(text_, key)) return false;
    scan_number(text_, count);
    return count >= 0;
  }

  // Adds to `value`, so the caller passes it in empty. An escaped quote does not end the string,
  // because take_escape consumes it; text that runs out before the closing quote is malformed.
  bool read_string(std::string_view key, String& value) {
    if (!skip_past(text_, key) || !skip_past(text_, "\"")) return false;
    while (!text_.empty() && text_[0] != '"') {
      const char c = text_[0];
      text_.remove_prefix(1);
      value += c == '\\' ? take_escape(text_) : c;
    }
    return skip_prefix(text_, "\"");
  }

  // Members like these are optional: one that does not come next keeps its value.
  bool enter_member(std::string_view key) {
    // The separators are dropped even if the key does not match, so the next optional member can
    // be tried from the same place.
    skip_any_of(text_, ", \t\r\n");
    return skip_prefix(text_, key);
  }

  template <class Number>
  void read_member(std::string_view key, Number& value) {
    if (enter_member(key)) scan_finite(text_, value);
  }

  // The key "TLx" has been passed.
  void read_corners(tetragon_type& corners) {
    scan_finite(text_, corners.top_left.x);
    read_member("\"TLy\":", corners.top_left.y);
    read_member("\"TRx\":", corners.top_right.x);
    read_member("\"TRy\":", corners.top_right.y);
    read_member("\"BLx\":", corners.bottom_left.x);
    read_member("\"BLy\":", corners.bottom_left.y);
    read_member("\"BRx\":", corners.bottom_right.x);
    read_member("\"BRy\":", corners.bottom_right.y);
  }

  bool read_placement(text_line_type& line) {
    if (!skip_past(text_, "Index\":")) return false;
    int index = 0;
    scan_number(text_, index);
    String kind_name;
    if (enter_member("\"Type\":") && !read_string("", kind_name)) return false;
    // Counts down so that the lowest code wins if two kinds share a name. A name that matches none
    // leaves the record's kind as it was.
    for (int code = kLineKindCount - 1; code >= 0; --code) {
      const auto kind = static_cast<LineKind>(code);
      if (str_equal_nocase(kind_name, line_kind_name(kind))) line.kind = kind;
    }
    int inverted = 0;
    read_member("\"Inverted\":", inverted);
    line.inverted = inverted != 0;
    if (enter_member("\"TLx\":")) read_corners(line.corners);
    return true;
  }

  // An overlong label is cut to its limit, but an overlong template or an unknown network name
  // makes the whole object malformed.
  bool read_recognition_setup(text_line_type& line) {
    String system;
    if (!read_string("Label\":", line.label) || !read_string("OCR_System\":", system) ||
        !read_string("OCR_Template\":", line.field_template)) {
      return false;
    }
    line.label.resize(std::min(count_of(line.label), kMaxZoneLabelLength));
    const auto name = std::ranges::find_if(char_network_names, [&](std::string_view known) {
      return str_equal_nocase(known, system);
    });
    line.net_index = static_cast<int>(name - char_network_names.begin());
    return name != char_network_names.end() &&
           count_of(line.field_template) <= kMaxFieldTemplateLength;
  }

  // Hands on the characters of a quoted text, which must have exactly `length` of them.
  template <class Take>
  bool read_glyphs(std::string_view key, int length, Take take) {
    // `length` counts characters, not bytes: a UTF-8 sequence counts once, and so does a backslash
    // with the byte behind it.
    if (!skip_past(text_, key) || !skip_past(text_, "\"")) return false;
    for (int i = 0; i < length; ++i) {
      if (text_.size() >= 2 && text_[0] == '\\') {
        take(MarkedCode{text_[1], kNoMark});
        text_.remove_prefix(2);
      } else {
        const size_t before = text_.size();
        take(utf8_char_to_glyph(text_));
        // No progress means that no character could be read, so the loop stops here instead of
        // handing on further glyphs.
        if (text_.size() == before) return false;
      }
    }
    return skip_prefix(text_, "\"");
  }

  bool read_characters(text_line_type& line) {
    int length = 0;
    // The limit is checked before any character is appended. Each character takes the corners of
    // the whole line, so read_placement must have run.
    return read_count("OCR Length\":", length) && length <= kMaxLineChars &&
           read_glyphs("OCR Data\":", length, [&](MarkedCode glyph) {
             line.append_char(glyph.code, kUnratedConfidence, glyph.mark, kUnratedConfidence,
                              line.corners);
           });
  }

  // Where the list falls short, the last number read stands in.
  bool read_confidences(text_line_type& line) {
    // Starts from the line's minimum, which thus fills in for an empty list. With four characters,
    // a list of 95 and 90 gives 0.95, 0.90, 0.90, 0.90.
    double percent = 0;
    if (!skip_past(text_, "Min Char Conf\":")) return false;
    scan_finite(text_, percent);
    if (!skip_past(text_, "Char Confidences\":")) return false;
    for (double& confidence : line.char_conf) {
      skip_any_of(text_, "[, \t\r\n");
      scan_finite(text_, percent);
      confidence = percent / 100;
    }
    return true;
  }

  // Words carry no position in the text: each starts after the blanks behind the one before.
  bool read_words(text_line_type& line) {
    if (!skip_past(text_, "Num Words\":")) return false;
    int count = 0;
    scan_number(text_, count);
    if (!skip_past(text_, "Words\":")) return false;

    const int line_length = count_of(line.text);
    int offset = 0;
    for (int i = 0; i < count; ++i) {
      text_word_type word{.text_offset = offset};
      if (!skip_past(text_, "{ \"TLx\":")) return false;
      read_corners(word.corners);
      read_member("\"Length\":", word.text_length);
      // Compared by subtraction, which cannot overflow as offset + length could; offset never
      // exceeds line_length. The word's own characters are checked for number and then dropped, as
      // the line already has them.
      if (word.text_length < 0 || word.text_length > line_length - offset ||
          !read_glyphs("\"Word\":", word.text_length, [](MarkedCode) {}) ||
          !skip_past(text_, "}")) {
        return false;
      }
      // Words over the limit are still read, so that the view ends up behind the last of them.
      if (i < kMaxLineWords) line.words.push_back(word);
      // In "AB  CD" the first word has length 2, so the offset becomes 3, and the loop moves it
      // past the second blank to 4. It stops at line_length, where only an empty word still fits.
      offset = std::min(offset + word.text_length + 1, line_length);
      while (offset < line_length && line.text[offset] == ' ') ++offset;
    }
    return true;
  }

  std::string_view& text_;
};

}  // namespace

Status read_text_lines_json(std::string_view& text, text_line_list_type& list) {
  if (!skip_past(text, "Text Lines\":")) return Status::kNotFound;
  return Reader(text).read_object(list.lines) ? Status::kOk : Status::kMetadataFormat;
}

}  // namespace eqpx
