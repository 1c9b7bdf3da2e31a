// The passes work a byte at a time, top to bottom and in place, so each row sees what the rows
// above it have lost.
#include "engine/imaging/bitonal/speck_passes.h"

#include <bit>
#include <cstring>

#include "engine/core/bits.h"
#include "engine/imaging/pixel_rows.h"

namespace eqpx {
namespace {

using imaging::black_around;

constexpr uint32_t kOwnByte = 0xFF00;  // Of a word from black_around.

// The column, within its byte, of the leftmost pixel in such a word.
int first_column(uint32_t pixels) { return std::countl_zero(static_cast<uint16_t>(pixels)); }

// Calls `visit(y, byte)` for the bytes that hold black.
template <class Visit>
void for_each_inked_byte(MutableImageView image, Interval rows, Interval bytes, Visit visit) {
  for (int y = rows.first; y <= rows.last; ++y) {
    const uint8_t* row = image.row(y);
    for (int byte = bytes.first; byte <= bytes.last; ++byte) {
      if (row[byte] != kWhite) visit(y, byte);
    }
  }
}

// A last byte that holds just one pixel is left out.
Interval bytes_to_visit(ImageView image) { return {0, (image.width() + 6) / 8 - 1}; }

void remove_single_specks_8(MutableImageView image) {
  const int byte_count = image.row_bytes();
  for_each_inked_byte(image, {1, image.height() - 2}, bytes_to_visit(image), [&](int y, int byte) {
    const auto word = [&](int dy) {
      return black_around(image.row(y + dy), byte, byte_count, kBlack);
    };
    const uint32_t own = word(0);
    const uint32_t vertical = word(-1) | word(1);
    const uint32_t columns = own | vertical;
    image.row(y)[byte] |= (own & ~(vertical | columns << 1 | columns >> 1)) >> 8;
  });
}

// Only the first pixel of a byte that stands alone in its row is tried.
void remove_single_specks_4(MutableImageView image) {
  const int byte_count = image.row_bytes();
  for_each_inked_byte(image, {2, image.height() - 3}, bytes_to_visit(image), [&](int y, int byte) {
    const uint32_t own = black_around(image.row(y), byte, byte_count, kWhite);
    const uint32_t alone = own & ~(own << 1 | own >> 1) & kOwnByte;
    if (alone == 0) return;
    const int x = 8 * byte + first_column(alone);
    if (x == 0 || x == 8 * byte_count - 1) return;
    if (is_white(image.row(y - 1), x) && is_white(image.row(y + 1), x)) set_white(image.row(y), x);
  });
}

// One pixel of a Surroundings, relative to its middle.
constexpr uint64_t pixel_at(int dy, int dx) { return uint64_t{1} << (8 * (dy + 2) + 2 - dx); }

// The black pixels within two rows and columns of one, a byte for each row. Outside is white.
class Surroundings {
 public:
  Surroundings(ImageView image, int x, int y) {
    for (int dy = std::max(-2, -y); dy <= 2; ++dy) {
      const uint32_t word = black_around(image.row(y + dy), x / 8, image.row_bytes(), kWhite);
      pixels_ |= uint64_t{word >> (13 - x % 8) & 0x1F} << 8 * (dy + 2);
    }
  }

  bool is_speck_8() const {
    const int left = has(pixel_at(1, -1)) ? -1 : 0;
    const uint64_t box =
        pixel_at(0, left) | pixel_at(0, left + 1) | pixel_at(1, left) | pixel_at(1, left + 1);
    uint64_t near = pixels_ & box;
    near |= near << 1 | near >> 1;
    near |= near << 8 | near >> 8;
    return (pixels_ & near & ~box) == 0;
  }

  bool is_speck_4() const {
    constexpr uint64_t kBeyondRight[] = {
        pixel_at(-1, 1) | pixel_at(-1, 2), pixel_at(1, 1) | pixel_at(1, 2),
        pixel_at(1, 0) | pixel_at(-1, 1),  pixel_at(-2, 1) | pixel_at(-1, 1),
        pixel_at(-1, 1) | pixel_at(1, 1),  pixel_at(1, 1) | pixel_at(2, 1),
        pixel_at(1, -1) | pixel_at(1, 0),  pixel_at(0, 2)};
    constexpr uint64_t kBeyondBelow[] = {
        pixel_at(1, 1) | pixel_at(2, 1),   pixel_at(1, -1) | pixel_at(2, -1),
        pixel_at(1, 1) | pixel_at(1, 2),   pixel_at(1, -1) | pixel_at(1, 1),
        pixel_at(1, -2) | pixel_at(1, -1), pixel_at(2, 0)};
    const auto present = [this](uint64_t pattern) { return has(pattern); };
    return !(has(pixel_at(0, 1)) && std::ranges::any_of(kBeyondRight, present)) &&
           !(has(pixel_at(1, 0)) && std::ranges::any_of(kBeyondBelow, present));
  }

 private:
  bool has(uint64_t pattern) const { return (pixels_ & pattern) == pattern; }

  uint64_t pixels_ = 0;
};

// Black pixels of seven bytes of a row from `byte` on as the top 56 bits of a word, most
// significant first, and of the byte after them in the low eight. Beyond the row is `outside`.
uint64_t black_bits(const uint8_t* row, int byte, int byte_count, uint8_t outside) {
  uint64_t bits = 0;
  if (byte >= 0 && byte + 8 <= byte_count) {
    std::memcpy(&bits, row + byte, 8);
    bits = __builtin_bswap64(bits);
  } else {
    for (int k = 0; k < 8; ++k) {
      const int at = byte + k;
      bits = bits << 8 | (at >= 0 && at < byte_count ? row[at] : outside);
    }
  }
  return ~bits;
}

// The last pixel of the byte before `byte` as the top bit of a word, beyond the row black.
uint64_t black_before(const uint8_t* row, int byte) {
  return byte > 0 ? uint64_t{(row[byte - 1] & 1) ^ 1u} << 63 : uint64_t{1} << 63;
}

constexpr int kBatchBytes = 7;
constexpr uint64_t kBatchPixels = ~uint64_t{0} << 8;

// The pixels of seven bytes from `byte` on that may be the first of a speck, as black_bits lays
// them out: nothing black touches them from above or the left, and they start no run of three.
// Beyond the row is black, which spares its two ends.
[[gnu::always_inline]] inline uint64_t speck_starts(ImageView image, int y, int byte, bool eight) {
  const int byte_count = image.row_bytes();
  const uint8_t* row = image.row(y);
  const uint8_t* upper = image.row(y - 1);
  const uint64_t own = black_bits(row, byte, byte_count, kBlack);
  uint64_t above = black_bits(upper, byte, byte_count, kBlack);
  if (eight) above |= above << 1 | above >> 1 | black_before(upper, byte);
  const uint64_t left = own >> 1 | black_before(row, byte);
  // Black in both rows below; the rows are read within their bytes only.
  const uint64_t downward = black_bits(image.row(y + 1), byte, byte_count, kWhite) &
                            black_bits(image.row(y + 2), byte, byte_count, kWhite);
  return own & ~(above | left | (own << 1 & own << 2) | downward) & kBatchPixels;
}

// Calls `removed(x, y)` with the first pixel of each speck. The bytes of a row are tested seven
// at a time; after a speck is removed, the bytes after its own are tested again, since its
// removal may have changed what they see.
template <class Removed>
void run_pair_pass(MutableImageView image, Connectivity connectivity, Interval rows, Interval bytes,
                   Removed removed) {
  const bool eight = connectivity == Connectivity::kEight;
  rows = {std::max(rows.first, eight ? 1 : 2), std::min(rows.last, image.height() - 3)};
  for (int y = rows.first; y <= rows.last; ++y) {
    for (int batch = bytes.first; batch <= bytes.last;) {
      const int count = std::min(kBatchBytes, bytes.last - batch + 1);
      const uint64_t within = kBatchPixels << 8 * (kBatchBytes - count);
      uint64_t starts = speck_starts(image, y, batch, eight) & within;
      int next = batch + count;
      while (starts != 0) {
        const int pixel = std::countl_zero(starts);
        const int byte = batch + pixel / 8;
        // The pixels of this byte were settled together.
        const uint64_t own_byte = uint64_t{0xFF} << (56 - 8 * (pixel / 8));
        bool changed = false;
        for (uint64_t left = starts & own_byte; left != 0;) {
          const int column = std::countl_zero(left);
          left &= ~(uint64_t{1} << (63 - column));
          const int x = 8 * batch + column;
          const Surroundings around(image, x, y);
          if (!(eight ? around.is_speck_8() : around.is_speck_4())) continue;
          bitonal_fill_row_span(image.row(y), x - 1, x + 1, true);
          bitonal_fill_row_span(image.row(y + 1), x - eight, x + eight, true);
          removed(x, y);
          changed = true;
        }
        starts &= ~own_byte;
        if (changed) {
          next = byte + 1;
          break;
        }
      }
      batch = next;
    }
  }
}

constexpr auto kUncounted = [](int, int) {};

}  // namespace

void imaging::remove_single_specks(MutableImageView image, Connectivity connectivity) {
  connectivity == Connectivity::kEight ? remove_single_specks_8(image)
                                       : remove_single_specks_4(image);
}

void imaging::remove_pair_specks(MutableImageView image, Connectivity connectivity) {
  run_pair_pass(image, connectivity, image.bounds().rows(), bytes_to_visit(image), kUncounted);
}

void filter_components_by_table(MutableImageView image, std::optional<Rect> rect) {
  if (!rect) return imaging::remove_pair_specks(image, Connectivity::kEight);
  const Interval bytes{std::max(rect->left, 0) / 8,
                       (std::min(rect->right, image.width()) + 7) / 8 - 1};
  run_pair_pass(image, Connectivity::kEight, {rect->top, rect->bottom - 1}, bytes, kUncounted);
}

int remove_2x2_specks(MutableImageView image, Connectivity connectivity, const SpeckGrid& grid) {
  int count = 0;
  const int cell_size = std::max(grid.cell_size, 1);
  const auto tally = [&](int x, int y) {
    ++count;
    const size_t index = x / 8 * 8 / cell_size + size_t{1} * grid.cells_per_row * (y / cell_size);
    if (index >= grid.cells.size()) return;
    ++grid.cells[index].count;
    grid.cells[index].extent = grid.cells[index].extent.united_with({x, y, x, y});
  };
  run_pair_pass(image, connectivity, image.bounds().rows(), {0, image.row_bytes() - 1}, tally);
  return count;
}

}  // namespace eqpx
