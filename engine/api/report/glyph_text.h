// Converts recognised text, which has a code byte and a mark byte for each character, to and from
// the UTF-8 of reports.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/core/glyph_table.h"

namespace eqpx {

// Control codes are left out of the UTF-8, and so must not be counted in a length printed with it.
constexpr bool is_written_glyph(char code) { return static_cast<unsigned char>(code) >= ' '; }

enum class Escaping { kNone, kJson };

// At most `capacity` - 1 bytes of whole characters. Marks that are missing count as none.
String glyph_text_to_utf8(std::string_view codes, std::string_view marks, size_t capacity,
                          Escaping escaping);

struct MarkedCode {
  char code = kUnknownGlyph;
  char mark = 0;
};

// Decodes the character at the start of `text` and drops it. Nothing is dropped if no character
// starts with that byte.
MarkedCode utf8_char_to_glyph(std::string_view& text);

}  // namespace eqpx
