/*
 * Translates between UTF-8 and pairs of a code byte and a mark byte, using the glyph table in both
 * directions. A pair that the table lacks falls back to the bare code, and an unknown symbol to a
 * space.
 */
#include "engine/api/report/glyph_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/core/text.h"

namespace eqpx {
namespace {

constexpr std::string_view kDiacriticMarks = "^:'`v.o\"~,)(/-_";

String utf8_of(char code, char mark, Escaping escaping) {
  if (!is_written_glyph(code)) return {};
  // Tested before the mark, so an escaped quote or backslash loses any mark it has.
  if (escaping == Escaping::kJson && is_one_of(code, "\\\"")) return {'\\', code};
  if (is_one_of(mark, kDiacriticMarks)) {
    if (const Glyph* glyph = find_glyph(code, mark)) return String(glyph->utf8);
  }
  if (static_cast<unsigned char>(code) < kUnknownGlyph) return {code};
  const auto symbol = std::ranges::find(glyph_table(), code, &Glyph::single_byte);
  return String(symbol != glyph_table().end() ? symbol->utf8 : " ");
}

// 0 for a byte that starts no sequence.
size_t sequence_length(char lead) {
  // The leading one bits give the length: 0xE2 is 11100010, so 3 bytes. A single one bit marks a
  // continuation byte, which starts nothing.
  const int ones = std::countl_one(static_cast<uint8_t>(lead));
  if (ones == 0) return 1;
  return ones == 1 || ones > 6 ? 0 : ones;
}

}  // namespace

String glyph_text_to_utf8(std::string_view codes, std::string_view marks, size_t capacity,
                          Escaping escaping) {
  String text;
  for (size_t i = 0; i < codes.size(); ++i) {
    const String character = utf8_of(codes[i], i < marks.size() ? marks[i] : kNoMark, escaping);
    // Stops at the first character that does not fit, even if a shorter one follows. The `>=`
    // leaves a byte for a terminator.
    if (text.size() + character.size() >= capacity) break;
    text += character;
  }
  return text;
}

MarkedCode utf8_char_to_glyph(std::string_view& text) {
  if (text.empty()) return {};
  const Glyph* glyph = find_glyph_at(text);
  // An unknown character is dropped whole, or as much of it as is left. On a continuation byte
  // nothing is dropped, so a caller that loops must advance by itself.
  text.remove_prefix(glyph ? glyph->utf8.size() : std::min(sequence_length(text[0]), text.size()));
  if (!glyph) return {};
  return {glyph->is_symbol() ? glyph->single_byte : glyph->base, glyph->mark};
}

}  // namespace eqpx
