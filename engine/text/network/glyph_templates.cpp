#include "engine/text/network/glyph_templates.h"

#include <bit>
#include <climits>
#include <cstring>

#include "engine/core/bits.h"
#include "engine/text/network/built_in_blobs.h"

namespace eqpx {
namespace {

static_assert(sizeof(GlyphTemplate) == 64 && alignof(GlyphTemplate) == 1);

using GlyphWords = std::array<uint32_t, sizeof(GlyphBits) / sizeof(uint32_t)>;

int count_differences(const GlyphBits& a, const GlyphBits& b) {
  const auto a_words = std::bit_cast<GlyphWords>(a);
  const auto b_words = std::bit_cast<GlyphWords>(b);
  int count = 0;
  for (size_t i = 0; i < a_words.size(); ++i) count += std::popcount(a_words[i] ^ b_words[i]);
  return count;
}

std::string_view code_text(const GlyphTemplate& glyph) {
  return {glyph.code.data(), strnlen(glyph.code.data(), glyph.code.size())};
}

}  // namespace

std::span<const GlyphTemplate> glyph_template_table() {
  static const std::span<const uint8_t> blob = built_in_blob("glyph_templates");
  return {reinterpret_cast<const GlyphTemplate*>(blob.data()), blob.size() / sizeof(GlyphTemplate)};
}

GlyphBits sample_glyph_bits(const CharGrid& grid) {
  constexpr int kLeastInk = 60;
  constexpr int kRowBytes = kGridSide / 8;
  GlyphBits bits{};
  for (int y = 0; y < kGridSide - 2 * kGridMargin; ++y) {
    const int column = kGridSide - kGridMargin - 1 - y;
    for (int x = 0; x < kGridSide; ++x) {
      if (grid[x * kGridSide + column] < kLeastInk) set_white(&bits[y * kRowBytes], x);
    }
  }
  return bits;
}

GlyphMatch match_glyph_template(const CharGrid& grid, std::optional<std::string_view> admitted) {
  const GlyphBits sample = sample_glyph_bits(grid);
  const std::span<const GlyphTemplate> table = glyph_template_table();
  GlyphMatch match;
  int fewest = INT_MAX;
  for (int index = 0; index < count_of(table); ++index) {
    const GlyphTemplate& glyph = table[index];
    if (admitted && admitted->find(code_text(glyph)) == std::string_view::npos) continue;
    if (const int differences = count_differences(glyph.bits, sample); differences < fewest) {
      fewest = differences;
      match = {code_text(glyph), index};
    }
  }
  return match;
}

}  // namespace eqpx
