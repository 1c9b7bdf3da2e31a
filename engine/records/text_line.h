// A line of text as it travels from the finder through the recognisers to the report.
// Coordinates are pixels of the page; a default record is all zero.

#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/core/glyph_table.h"
#include "engine/core/memory.h"
#include "numeric/tetragon_types.h"

namespace eqpx {

// Limits that the writers of a line keep to. Lengths count bytes and exclude any terminator.
inline constexpr int kMaxLineChars = 1023;
inline constexpr int kMaxLineWords = 64;
inline constexpr int kMaxLabelLength = 75;
inline constexpr int kMaxZoneLabelLength = 64;
inline constexpr int kMaxFieldTypeLength = 9;
inline constexpr int kMaxFieldTemplateLength = 8191;
inline constexpr int kMaxFieldLabelsLength = 511;
inline constexpr int kMaxDiacriticListLength = 499;
inline constexpr int kMaxAccentLetters = 51;

// The label of a cheque's code line.
inline constexpr std::string_view kCodeLineLabel = "MICR";

// Codes run from 0 to 11; 3 to 9 are kinds of machine print, and 11 is hand print too.
enum class LineKind : int {
  kUnknown = 0,
  kMachinePrint = 1,
  kMicr = 2,
  kMrz = 5,
  kHandPrint = 10,
};

// "UK", "MP", "MI" or "HP".
std::string_view line_kind_name(LineKind kind);

enum class LineDirection : int { kUnset = 0, kHorizontal = 1, kVertical = 2 };

enum Language { kEng, kFra, kSpa, kPor, kDeu, kHun, kIta, kNld, kSwe, kIrl, kLanguageCount };

inline constexpr std::array<std::string_view, kLanguageCount> kLanguageCodes = {
    "ENG", "FRA", "SPA", "POR", "DEU", "HUN", "ITA", "NLD", "SWE", "IRL"};

// Which languages are in use, indexed by Language.
using language_flags_type = std::array<bool, kLanguageCount>;

// The reference lines of a text line: y = slope * x + intercept.
struct baseline_fit_type {
  bool fitted = false;
  float slope = 0;
  float baseline = 0;
  float cap_line = 0;
  float x_line = 0;
  float descender_line = 0;

  float height() const { return baseline - cap_line; }
};

struct text_word_type {
  tetragon_type corners{};
  int text_offset = 0;  // Index of the first character in the line's text.
  int text_length = 0;
};

struct text_line_type {
  // What the line is, and where.
  String label;       // Empty from the finder; else kCodeLineLabel or the name of a zone's field.
  String field_type;  // Of a zone's field, such as "PHOTO" or "SIGNATURE".
  tetragon_type corners{};
  LineDirection direction = LineDirection::kUnset;
  LineKind kind = LineKind::kUnknown;
  bool inverted = false;    // Light text on a dark ground.
  int stroke_width = 0;     // Median, in pixels; -1 when not measured.
  int char_height = 0;      // Of the tallest component, across the line; -1 when not measured.
  int signature_score = 0;  // -1 not examined, 0 no signature, 100 a signature.

  // How to read it.
  int net_index = 0;      // Slot of the character network.
  String field_template;  // Which characters may stand where.
  String field_labels;    // One per alternative of the template, separated by ';'.
  String diacritic_list;  // Letter-and-mark pairs that are admitted, each ended by ';'.
  String accent_letters;  // Letters of the languages beyond the network's alphabet.
  language_flags_type language_flags{};
  int expected_char_height = 0;
  int space_gap_percent = 0;  // Of the fitted height: a gap this wide is a space.
  int space_cut_percent = 0;  // Of the fitted height: a wider space ends the line.
  int blank_percent = 0;      // The blank threshold, in percent of the line's height.
  double blank_dist_coe = 0;
  int context_rules_flag = 0;
  int partner_rule_flag = 0;
  bool recognition_skipped = false;
  bool measure_blanks = false;  // Work out `blank_threshold`: the field may be blank.
  bool aligned_left = false;
  bool aligned_right = false;
  bool drop_end_comma = false;
  bool fixed_pitch = false;
  bool bold_strokes = false;  // Thin bold strokes before classifying again.
  bool keep_wide_spaces = false;
  bool candidate_pass = false;  // Being read as one threshold pass of a gray zone.
  bool multi_threshold_done = false;

  // What was read. The four arrays run parallel to `text`, which the members below see to.
  String text;  // One code byte a character.
  Vector<double> char_conf;
  String char_marks;  // kNoMark for none, 0 where never set.
  Vector<double> char_mark_conf;
  Vector<tetragon_type> char_boxes;
  baseline_fit_type baseline_fit;
  double blank_threshold = 0;  // Width from which a gap is a word space.
  Vector<text_word_type> words;

  // Cuts the text and its arrays to `length` characters, or pads them with zeros.
  void resize_text(std::size_t length);
  void append_char(char code, double conf = 0, char mark = kNoMark, double mark_conf = 0,
                   const tetragon_type& box = {});
  // Leaves the words as they are.
  void erase_chars(std::size_t first, std::size_t count);
  // Drops the text, its arrays and the words.
  void clear_text();
};

// The lines of one side, in the order of the report.
struct text_line_list_type {
  bool done = false;  // A finished result of text finding or zone extraction.
  bool print_kind_done = false;
  int hand_print_percent = 0;  // Share of hand print among the classified pixels.
  Vector<text_line_type> lines;
};

}  // namespace eqpx
