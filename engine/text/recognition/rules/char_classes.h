// Characters by the reference lines that they touch, whatever the template.
#pragma once

#include "engine/text/recognition/chars/char_candidate.h"

namespace eqpx::textread {

inline constexpr CharSet kOnCapLine(
    "ABDEFGHLMNQRTbdfh012345678\xC6\x8C\xDF\xF0\xDE\xFE\x80\xA3\xA9\xAE\x99");
inline constexpr CharSet kOnXLine("aemnr\xE6\x9C\xBF\xA1\xAB\xBB");
inline constexpr CharSet kOnBaseline(
    "ABCDEFGHIKLMNORSTUVWXZabcdefhiklmnorstuvwxz012345678"
    "\xC6\x8C\xE6\x9C\xDF\xF0\xDE\xAB\xBB\x80\xA3\xA9\xAE");

// About as high as a capital, wherever they stand.
inline constexpr CharSet kTallChars(
    "ABbDdEFfGgHhI|/\\JjKkLlNPpQqRTtYy123456789#%&()?{}[]!\xC6\x8C\xDF\xF0\xDE\x80\xA3\xA9\xAE");

// Capitals whose small letters differ from them in size alone.
inline constexpr std::string_view kSameShapeLetters = "CMOSUVWXZ";

// Those that the network may take for each other, until their place on the line is known.
inline constexpr std::string_view kTwinPairs[] = {"Cc", "Mm", "Oo", "Pp", "Ss", "Uu", "Vv",
                                                  "Ww", "Xx", "Yy", "Zz", "O0", "o0", "|I"};

// A mark that was never looked for may be on either side.
constexpr bool is_upper_mark(char mark) { return mark == 0 || is_one_of(mark, "'`^:v-~\"o."); }
constexpr bool is_lower_mark(char mark) { return mark == 0 || is_one_of(mark, "()"); }

inline constexpr double kClearMarkConfidence = 0.25;

inline bool has_upper_mark(const char_candidate_type& record) {
  return is_upper_mark(record.mark) && record.mark_confidence > kClearMarkConfidence;
}
inline bool has_lower_mark(const char_candidate_type& record) {
  return is_lower_mark(record.mark) && record.mark_confidence > kClearMarkConfidence;
}

}  // namespace eqpx::textread
