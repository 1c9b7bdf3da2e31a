// The characters that the engine can read, each as a base letter and a mark, and their UTF-8.
#pragma once

#include <span>
#include <string_view>

#include "engine/core/memory.h"

namespace eqpx {

inline constexpr char kNoMark = '&';
inline constexpr char kNoBaseLetter = '\\';
inline constexpr char kUnknownGlyph = 127;

struct Glyph {
  std::string_view utf8;      // One character, or a G with a combining tilde.
  char base = 0;              // kNoBaseLetter for a symbol, which its mark then identifies.
  char look_alike = 0;        // The class that the networks see: 'O' for o and 0, '|' for i, ...
  char digit_look_alike = 0;  // '1' for i and its accented forms, else 0.
  char mark = kNoMark;        // A printable byte that names the diacritic; '.' also for plain i.
  char second_mark = 0;       // Only the ogonek of small i.
  char single_byte = 0;       // A symbol's Windows-1252 code, else 0.

  constexpr bool is_symbol() const { return single_byte != 0; }
};

// 267 rows: ASCII, Latin-1, Latin Extended-A, then the rest.
std::span<const Glyph> glyph_table();

// The row with the longest UTF-8 that `text` starts with, or null.
const Glyph* find_glyph_at(std::string_view text);

// The first row with this base and mark, or null.
const Glyph* find_glyph(char base, char mark);

// One code and one mark for each character.
struct SingleByteText {
  String codes;  // The base letter, a symbol's single byte, or kUnknownGlyph.
  String marks;  // An unknown character repeats the mark before it.
};

// Converts one code point at a time, so a combining tilde is a character of its own.
SingleByteText utf8_to_single_byte(std::string_view text);

}  // namespace eqpx
