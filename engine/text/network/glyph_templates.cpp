/*
 * Compares a sampled character with stored 1-bit glyph pictures and returns the code of the one
 * with the fewest differing pixels. match_glyph_template has sample_glyph_bits turn the grid
 * upright and reduce it to 1 bit, then walks the built-in table, counting the differing bits of
 * each admitted template. The codes it returns are views into that table.
 */
#include "engine/text/network/glyph_templates.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "engine/core/bits.h"
#include "engine/text/network/built_in_blobs.h"

namespace eqpx {
namespace {

// The table is read straight from the blob's bytes, so a template must need no alignment and have
// no padding.
static_assert(sizeof(GlyphTemplate) == 64 && alignof(GlyphTemplate) == 1);

// A whole template, so that the comparison runs in full vectors. The last word is the code.
using GlyphWords = std::array<uint32_t, sizeof(GlyphTemplate) / sizeof(uint32_t)>;

// Counts by halving sums, which vectorises where the processor has no instruction for it.
int count_differences(const GlyphTemplate& a, const GlyphTemplate& b) {
  constexpr GlyphWords kPictureMask = [] {
    GlyphWords mask{};
    std::fill(mask.begin(), mask.end() - 1, ~0u);
    return mask;
  }();
  const auto a_words = std::bit_cast<GlyphWords>(a);
  const auto b_words = std::bit_cast<GlyphWords>(b);
  uint32_t byte_counts = 0;
#pragma GCC unroll 1
  for (size_t i = 0; i < a_words.size(); ++i) {
    uint32_t bits = (a_words[i] ^ b_words[i]) & kPictureMask[i];
    bits -= bits >> 1 & 0x55555555;
    bits = (bits & 0x33333333) + (bits >> 2 & 0x33333333);
    // Fifteen words of picture add at most 8 each to a byte, 120 in all, so no byte carries into
    // the next.
    byte_counts += (bits + (bits >> 4)) & 0x0F0F0F0F;
  }
  const uint32_t half_counts = (byte_counts + (byte_counts >> 8)) & 0x00FF00FF;
  return static_cast<int>((half_counts + (half_counts >> 16)) & 0xFFFF);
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
    // Undoes the sampler's quarter turn: picture row 0 is grid column 21 and row 19 is column 2.
    const int column = kGridSide - kGridMargin - 1 - y;
    for (int x = 0; x < kGridSide; ++x) {
      if (grid[x * kGridSide + column] < kLeastInk) set_white(&bits[y * kRowBytes], x);
    }
  }
  return bits;
}

GlyphMatch match_glyph_template(const CharGrid& grid, std::optional<std::string_view> admitted) {
  const GlyphTemplate sample{sample_glyph_bits(grid)};
  const std::span<const GlyphTemplate> table = glyph_template_table();
  GlyphMatch match;
  int fewest = INT_MAX;
  for (int index = 0; index < count_of(table); ++index) {
    const GlyphTemplate& glyph = table[index];
    if (admitted && admitted->find(code_text(glyph)) == std::string_view::npos) continue;
    // The strict comparison keeps the first of equally near templates. The index counts the whole
    // table, skipped templates included.
    if (const int differences = count_differences(glyph, sample); differences < fewest) {
      fewest = differences;
      match = {code_text(glyph), index};
    }
  }
  return match;
}

}  // namespace eqpx
