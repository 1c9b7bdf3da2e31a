/*
 * Turns images by quarters and mirrors them, for whole-byte pixels as well as for packed bits.
 * Quarter turns share one transposition, whose direction depends just on the order in which the
 * row pointers are listed; the half turn instead reverses both the rows and the pixels in them.
 * Each turn writes to a new image that replaces the result at the end, whereas the vertical flip
 * works in place.
 */
#include "engine/imaging/rotate/quarter_turn.h"

#include <cstring>
#include <utility>

#include "engine/imaging/pixel_rows.h"

namespace eqpx {
namespace {

// A quarter turn is a transposition that reads its rows, or writes them, from the bottom up.
enum class Turn { kNone, kClockwise, kAnticlockwise };

// Holds pointers into both images, which must outlive it. For the rows AB and CD, reversing `from`
// gives CA and DB, a clockwise turn; reversing `to` gives BD and AC, an anticlockwise one.
struct Transposition {
  Vector<const uint8_t*> from;
  Vector<uint8_t*> to;

  Transposition(ImageView source, Turn turn, MutableImageView destination)
      : from(source.height()), to(destination.height()) {
    for (int y = 0; y < count_of(from); ++y) from[y] = source.row(y);
    for (int y = 0; y < count_of(to); ++y) to[y] = destination.row(y);
    if (turn == Turn::kClockwise) std::ranges::reverse(from);
    if (turn == Turn::kAnticlockwise) std::ranges::reverse(to);
  }
};

// Works down a few source rows at a time, so that all that is being read stays in the cache.
template <int kChannels>
void transpose_pixels(const Transposition& rows) {
  constexpr int kBand = 32;
  const int height = count_of(rows.from);
  for (int top = 0; top < height; top += kBand) {
    // The last band may be shorter: 40 rows are read as 32 and 8.
    const int count = std::min(kBand, height - top);
    std::array<const uint8_t*, kBand> band;
    std::copy_n(&rows.from[top], count, band.begin());
    size_t column = 0;
    for (uint8_t* row : rows.to) {
      // Source row `top` becomes column `top` of the destination, so a band fills a strip of each
      // destination row.
      uint8_t* __restrict out = row + top * kChannels;
      for (int i = 0; i < count; ++i) std::memcpy(out + i * kChannels, band[i] + column, kChannels);
      column += kChannels;
    }
  }
}

// An 8 x 8 block with its first row in the highest byte. Each step swaps the two off-diagonal
// quarters of every square of 2, 4 and 8 pixels.
constexpr uint64_t transposed_block(uint64_t block) {
  // The pixel in row r and column c sits at bit 63 - 8r - c, so its mirror image across the
  // diagonal is 7 bits away for each column between them: 7, 14 and 28 for distances of 1, 2 and
  // 4.
  constexpr std::pair<int, uint64_t> kSwaps[] = {
      {7, 0x00AA00AA00AA00AA}, {14, 0x0000CCCC0000CCCC}, {28, 0x00000000F0F0F0F0}};
  for (const auto& [distance, mask] : kSwaps) {
    const uint64_t difference = (block ^ block >> distance) & mask;
    // A set bit marks a pair that differs, and flipping both of its members swaps them.
    block ^= difference | difference << distance;
  }
  return block;
}

// The destination starts white.
void transpose_bits(const Transposition& rows) {
  const int height = count_of(rows.from);
  const int width = count_of(rows.to);
  const Vector<uint8_t> white_row((width + 7) / 8, kWhite);
  for (int top = 0; top < height; top += 8) {
    std::array<const uint8_t*, 8> band;
    // White rows fill up the last band, so the unused bits at the end of the destination's rows
    // come out white.
    for (int i = 0; i < 8; ++i) band[i] = top + i < height ? rows.from[top + i] : white_row.data();
    for (int left = 0; left < width; left += 8) {
      uint64_t block = 0;
      for (const uint8_t* row : band) block = block << 8 | row[left / 8];
      // A white block is already there, as the destination starts white.
      if (block == ~uint64_t{0}) continue;
      block = transposed_block(block);
      // Columns beyond the width have no destination row, and the source's padding bits are
      // dropped with them.
      for (int i = 0; i < std::min(8, width - left); ++i) {
        rows.to[left + i][top / 8] = static_cast<uint8_t>(block >> (56 - 8 * i));
      }
    }
  }
}

Status transpose(ImageView source, Turn turn, Image& result) {
  // The two resolutions change places along with the width and the height.
  const ImageFormat format =
      source.format().sized(source.height(), source.width()).at_dpi(source.y_dpi(), source.x_dpi());
  Image turned;
  EQPX_TRY(image_create(turned, format, source.is_bitonal() ? Fill(kWhite) : Fill()));
  const Transposition rows(source, turn, turned);
  if (imaging::has_byte_pixels(source)) {
    imaging::with_channels(source, [&](auto channels) { transpose_pixels<channels>(rows); });
  } else {
    transpose_bits(rows);
  }
  result = std::move(turned);
  return Status::kOk;
}

constexpr auto kReversedBits = [] {
  std::array<uint8_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    for (int bit = 0; bit < 8; ++bit) table[byte] |= (byte >> bit & 1) << (7 - bit);
  }
  return table;
}();

// The bits beyond the width, which reversing brings to the front, are shifted out.
void mirror_bits(const uint8_t* in, int width, uint8_t* out) {
  const int last = (width - 1) / 8;
  // For a width of 10 there are two bytes and 6 padding bits. The first output byte joins the
  // reversed second and first bytes and shifts them right by 2, leaving pixels 9 down to 2; the
  // next holds pixels 1 and 0, then white.
  const int padding = 8 * (last + 1) - width;
  for (int i = 0; i <= last; ++i) {
    const int next = i < last ? kReversedBits[in[last - i - 1]] : kWhite;
    out[i] = static_cast<uint8_t>((kReversedBits[in[last - i]] << 8 | next) >> (8 - padding));
  }
}

template <int kChannels>
void mirror_pixels(const uint8_t* __restrict in, int width, uint8_t* __restrict out) {
  for (int x = 0; x < width; ++x) {
    // Moves each pixel as a whole, so its channels keep their order.
    std::memcpy(out + x * kChannels, in + (width - 1 - x) * kChannels, kChannels);
  }
}

}  // namespace

Status rotate_image_quadrant(ImageView source, int quarter_turns, Image& result) {
  if (quarter_turns == 1) return rotate_image_ccw90(source, result);
  if (quarter_turns == 2) return rotate_image_180(source, result);
  if (quarter_turns == 3) return rotate_image_cw90(source, result);
  // Turns are counted anticlockwise, and just 0 to 3 are accepted: 4 or -1 is an error, not a full
  // or a backward turn.
  if (quarter_turns != 0 || source.empty()) return return_error(Status::kImageParam);
  result = image_create_copy(source);
  return Status::kOk;
}

Status rotate_image_ccw90(ImageView source, Image& result) {
  return transpose(source, Turn::kAnticlockwise, result);
}

Status rotate_image_cw90(ImageView source, Image& result) {
  return transpose(source, Turn::kClockwise, result);
}

Status transpose_image(ImageView source, Image& result) {
  return transpose(source, Turn::kNone, result);
}

Status rotate_image_180(ImageView source, Image& result) {
  Image turned;
  EQPX_TRY(image_create(turned, source.format(), source.is_bitonal() ? Fill(kWhite) : Fill(),
                        source.stride()));
  // The instances for all pixel sizes have one signature in common with mirror_bits, so the choice
  // is made once, before the rows.
  const auto mirror =
      imaging::has_byte_pixels(source)
          ? imaging::with_channels(source, [](auto channels) { return &mirror_pixels<channels>; })
          : &mirror_bits;
  for (int y = 0; y < source.height(); ++y) {
    mirror(source.row(source.height() - 1 - y), source.width(), turned.row(y));
  }
  result = std::move(turned);
  return Status::kOk;
}

void flip_image_vertical(MutableImageView image) {
  for (int top = 0, bottom = image.height() - 1; top < bottom; ++top, --bottom) {
    // Swaps whole strides, so the depth does not matter. The middle row of an odd height stays
    // where it is.
    std::swap_ranges(image.row(top), image.row(top) + image.stride(), image.row(bottom));
  }
}

}  // namespace eqpx
