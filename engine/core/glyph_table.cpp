/*
 * Builds, at compile time, one table that gives each readable character its UTF-8, base letter,
 * mark and look-alike class, and searches it. utf8_to_single_byte cuts text into UTF-8 sequences
 * and looks each one up through find_glyph_at, while find_glyph goes the other way, from base and
 * mark to a row. Both searches scan from the front and return pointers into the table, which lasts
 * as long as the program. Row order therefore matters: where two rows fit equally well, the
 * earlier one is found.
 */
#include "engine/core/glyph_table.h"

#include <algorithm>
#include <array>
#include <bit>

#include "engine/core/text.h"

namespace eqpx {
namespace {

// Folds shapes into one class: 'o' gives 'O', as '0' does. A plain 'l' stays 'l', but with a mark,
// as in ł, it joins 'i' and the slashes under '|'. The space gives '&'.
constexpr char look_alike_of(char base, char mark) {
  if (base == '0') return 'O';
  if (is_one_of(base, "cosvwxz")) return to_upper(base);
  if (is_one_of(base, "/\\i") || (base == 'l' && mark != kNoMark)) return '|';
  if (is_one_of(base, "'`")) return ',';
  if (base == '_') return '-';
  return base == ' ' ? '&' : base;
}

constexpr Glyph letter(std::string_view utf8, char base, char mark, char second_mark = 0) {
  return {utf8, base, look_alike_of(base, mark), base == 'i' ? '1' : '\0', mark, second_mark};
}

// Skips look_alike_of, so a symbol's class stays kNoBaseLetter, whereas the plain backslash, which
// has the same base, gets '|'. `single_byte` must not be 0, since is_symbol() tests it.
constexpr Glyph symbol(std::string_view utf8, char mark, uint8_t single_byte) {
  return {utf8, kNoBaseLetter, kNoBaseLetter, 0, mark, 0, static_cast<char>(single_byte)};
}

// The 95 characters from space to '~'. The ASCII rows keep pointers into this text, so it must
// have static storage.
constexpr std::string_view kAscii =
    R"( !"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_`)"
    "abcdefghijklmnopqrstuvwxyz{|}~";

// In code order.
constexpr Glyph kBeyondAscii[] = {
    symbol("¡", '!', 161),  symbol("£", 'L', 163),      symbol("©", 'C', 169),
    symbol("«", '<', 171),  symbol("®", 'R', 174),      symbol("»", '>', 187),
    symbol("¿", '?', 191),  letter("À", 'A', '`'),      letter("Á", 'A', '\''),
    letter("Â", 'A', '^'),  letter("Ã", 'A', '~'),      letter("Ä", 'A', ':'),
    letter("Å", 'A', 'o'),  symbol("Æ", 'A', 198),      letter("Ç", 'C', ')'),
    letter("È", 'E', '`'),  letter("É", 'E', '\''),     letter("Ê", 'E', '^'),
    letter("Ë", 'E', ':'),  letter("Ì", 'I', '`'),      letter("Í", 'I', '\''),
    letter("Î", 'I', '^'),  letter("Ï", 'I', ':'),      letter("Ð", 'D', '_'),
    letter("Ñ", 'N', '~'),  letter("Ò", 'O', '`'),      letter("Ó", 'O', '\''),
    letter("Ô", 'O', '^'),  letter("Õ", 'O', '~'),      letter("Ö", 'O', ':'),
    letter("Ø", 'O', '/'),  letter("Ù", 'U', '`'),      letter("Ú", 'U', '\''),
    letter("Û", 'U', '^'),  letter("Ü", 'U', ':'),      letter("Ý", 'Y', '\''),
    symbol("Þ", 'P', 222),  symbol("ß", 'B', 223),      letter("à", 'a', '`'),
    letter("á", 'a', '\''), letter("â", 'a', '^'),      letter("ã", 'a', '~'),
    letter("ä", 'a', ':'),  letter("å", 'a', 'o'),      symbol("æ", 'a', 230),
    letter("ç", 'c', ')'),  letter("è", 'e', '`'),      letter("é", 'e', '\''),
    letter("ê", 'e', '^'),  letter("ë", 'e', ':'),      letter("ì", 'i', '`'),
    letter("í", 'i', '\''), letter("î", 'i', '^'),      letter("ï", 'i', ':'),
    symbol("ð", 'd', 240),  letter("ñ", 'n', '~'),      letter("ò", 'o', '`'),
    letter("ó", 'o', '\''), letter("ô", 'o', '^'),      letter("õ", 'o', '~'),
    letter("ö", 'o', ':'),  letter("ø", 'o', '/'),      letter("ù", 'u', '`'),
    letter("ú", 'u', '\''), letter("û", 'u', '^'),      letter("ü", 'u', ':'),
    letter("ý", 'y', '\''), symbol("þ", 'p', 254),      letter("ÿ", 'y', ':'),
    letter("Ā", 'A', '-'),  letter("ā", 'a', '-'),      letter("Ă", 'A', 'v'),
    letter("ă", 'a', 'v'),  letter("Ą", 'A', '('),      letter("ą", 'a', '('),
    letter("Ć", 'C', '\''), letter("ć", 'c', '\''),     letter("Ċ", 'C', '.'),
    letter("ċ", 'c', '.'),  letter("Č", 'C', 'v'),      letter("č", 'c', 'v'),
    letter("Ď", 'D', 'v'),  letter("ď", 'd', ','),      letter("Đ", 'D', '_'),
    letter("đ", 'd', '_'),  letter("Ē", 'E', '-'),      letter("ē", 'e', '-'),
    letter("Ė", 'E', '.'),  letter("ė", 'e', '.'),      letter("Ę", 'E', '('),
    letter("ę", 'e', '('),  letter("Ě", 'E', 'v'),      letter("ě", 'e', 'v'),
    letter("Ğ", 'G', 'v'),  letter("ğ", 'g', 'v'),      letter("Ġ", 'G', '.'),
    letter("ġ", 'g', '.'),  letter("Ģ", 'G', ')'),      letter("ģ", 'g', '\''),
    letter("Ħ", 'H', '_'),  letter("ħ", 'h', '_'),      letter("Ĩ", 'I', '~'),
    letter("ĩ", 'i', '~'),  letter("Ī", 'I', '-'),      letter("ī", 'i', '-'),
    letter("Į", 'I', '('),  letter("į", 'i', '.', '('), letter("İ", 'I', '.'),
    letter("Ķ", 'K', ')'),  letter("ķ", 'k', ')'),      letter("Ĺ", 'L', '\''),
    letter("ĺ", 'l', '\''), letter("Ļ", 'L', ')'),      letter("ļ", 'l', ')'),
    letter("Ľ", 'L', ','),  letter("ľ", 'l', ','),      letter("Ł", 'L', '/'),
    letter("ł", 'l', '/'),  letter("Ń", 'N', '\''),     letter("ń", 'n', '\''),
    letter("Ņ", 'N', ')'),  letter("ņ", 'n', ')'),      letter("Ň", 'N', 'v'),
    letter("ň", 'n', 'v'),  letter("Ő", 'O', '"'),      letter("ő", 'o', '"'),
    symbol("Œ", 'O', 140),  symbol("œ", 'o', 156),      letter("Ŕ", 'R', '\''),
    letter("ŕ", 'r', '\''), letter("Ř", 'R', 'v'),      letter("ř", 'r', 'v'),
    letter("Ś", 'S', '\''), letter("ś", 's', '\''),     letter("Ş", 'S', ')'),
    letter("ş", 's', ')'),  letter("Š", 'S', 'v'),      letter("š", 's', 'v'),
    letter("Ţ", 'T', ')'),  letter("ţ", 't', ')'),      letter("Ť", 'T', 'v'),
    letter("ť", 't', ','),  letter("Ũ", 'U', '~'),      letter("ũ", 'u', '~'),
    letter("Ū", 'U', '-'),  letter("ū", 'u', '-'),      letter("Ů", 'U', 'o'),
    letter("ů", 'u', 'o'),  letter("Ű", 'U', '"'),      letter("ű", 'u', '"'),
    letter("Ų", 'U', '('),  letter("ų", 'u', '('),      letter("Ÿ", 'Y', ':'),
    letter("Ź", 'Z', '\''), letter("ź", 'z', '\''),     letter("Ż", 'Z', '.'),
    letter("ż", 'z', '.'),  letter("Ž", 'Z', 'v'),      letter("ž", 'z', 'v'),
    letter("Ș", 'S', ')'),  letter("ș", 's', ')'),      letter("Ț", 'T', ')'),
    letter("ț", 't', ')'),  symbol("ẞ", 'B', 223),      letter("Ẽ", 'E', '~'),
    letter("ẽ", 'e', '~'),  letter("Ỹ", 'Y', '~'),      letter("ỹ", 'y', '~'),
    symbol("€", 'E', 128),  symbol("™", 'T', 153),
};

constexpr auto kGlyphs = [] {
  std::array<Glyph, kAscii.size() + 2 + std::size(kBeyondAscii)> table;
  auto next = table.begin();
  // `c` must be a reference: the row's `utf8` views the character inside kAscii, and a view of a
  // loop copy would dangle.
  for (const char& c : kAscii) {
    *next++ = letter({&c, 1}, c, c == 'i' ? '.' : kNoMark);
    // No single code point exists for G with a tilde, so these rows hold two, three bytes in all.
    // They account for the 2 in the table's size.
    if (c == 'G') *next++ = letter("G\u0303", c, '~');
    if (c == 'g') *next++ = letter("g\u0303", c, '~');
  }
  std::ranges::copy(kBeyondAscii, next);
  return table;
}();
// 95 ASCII rows, 2 for G and g with a tilde, and 170 from kBeyondAscii.
static_assert(kGlyphs.size() == 267);

// The bytes of the UTF-8 sequence that `lead` opens; 1 for a byte that opens none.
size_t sequence_length(char lead) {
  // The leading one bits give the length: 0xC3 is 11000011, so 2. ASCII has none, a continuation
  // byte has one, and 0xFE and 0xFF have seven and eight; all of these count as 1, so the caller
  // always advances.
  const int ones = std::countl_one(static_cast<uint8_t>(lead));
  return ones >= 2 && ones <= 6 ? ones : 1;
}

}  // namespace

std::span<const Glyph> glyph_table() { return kGlyphs; }

const Glyph* find_glyph_at(std::string_view text) {
  const Glyph* longest = nullptr;
  for (const Glyph& glyph : kGlyphs) {
    // The scan can't stop at the first match, because "G" is also a prefix of G with a combining
    // tilde and its row comes first. Empty text matches no row.
    if (text.starts_with(glyph.utf8) && (!longest || glyph.utf8.size() > longest->utf8.size())) {
      longest = &glyph;
    }
  }
  return longest;
}

// Rows can share a base and a mark: 'S' with ')' gives Ş rather than Ș, and 'i' with '.' gives
// plain i rather than į.
const Glyph* find_glyph(char base, char mark) {
  const auto found = std::ranges::find_if(
      kGlyphs, [=](const Glyph& glyph) { return glyph.base == base && glyph.mark == mark; });
  return found == kGlyphs.end() ? nullptr : &*found;
}

SingleByteText utf8_to_single_byte(std::string_view text) {
  SingleByteText result;
  // Lives across the loop so that an unknown character can repeat it; unknown characters at the
  // start of the text get 0.
  char mark = 0;
  while (!text.empty()) {
    // substr stops at the end of the text, so a sequence cut short there is looked up as it is and
    // becomes kUnknownGlyph.
    const std::string_view sequence = text.substr(0, sequence_length(text.front()));
    text.remove_prefix(sequence.size());
    char code = kUnknownGlyph;
    if (const Glyph* glyph = find_glyph_at(sequence)) {
      // £ gives 163 with mark 'L', and é gives 'e' with mark '\''. The second mark is dropped, so
      // į comes out like plain i.
      code = glyph->is_symbol() ? glyph->single_byte : glyph->base;
      mark = glyph->mark;
    }
    result.codes += code;
    result.marks += mark;
  }
  return result;
}

}  // namespace eqpx
