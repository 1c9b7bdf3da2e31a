// Matches a sampled character against stored 1-bit pictures of glyphs. The text recogniser uses
// this as a second opinion on "i" and on the sharp s.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/text/network/char_grid.h"

namespace eqpx {

// The glyph upright, in 20 rows of 24 bits, most significant first. Ink is clear.
using GlyphBits = std::array<uint8_t, 60>;

struct GlyphTemplate {
  GlyphBits bits;
  // A base character and its marks, or a backslash and a label of the symbol network. NUL-padded.
  std::array<char, 4> code;
};

inline constexpr std::string_view kSharpSCode = "\\B";
inline constexpr std::string_view kGraveICode = "1`";

// Sorted by code.
std::span<const GlyphTemplate> glyph_template_table();

GlyphBits sample_glyph_bits(const CharGrid& grid);

struct GlyphMatch {
  std::string_view code;  // Empty when no template took part.
  int index = -1;
};

// The first of the templates nearest to `grid`, among those whose code occurs in `admitted`.
GlyphMatch match_glyph_template(const CharGrid& grid,
                                std::optional<std::string_view> admitted = std::nullopt);

}  // namespace eqpx
