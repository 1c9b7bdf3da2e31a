// Patterns are written as three rows of three bits, black set, around the pixel that changes.
#include "engine/imaging/bitonal/edge_smoothing.h"

#include "engine/core/bits.h"
#include "engine/imaging/pixel_rows.h"

namespace eqpx {
namespace {

using imaging::black_around;

using Pattern = std::array<uint32_t, 3>;

constexpr Pattern kBumps[] = {
    {0b111, 0b010, 0b000}, {0b000, 0b010, 0b111}, {0b001, 0b011, 0b001}, {0b100, 0b110, 0b100}};

// The pixels of a word that, with their two neighbours, read `three`.
constexpr uint32_t reading(uint32_t word, uint32_t three) {
  const auto where = [word](bool black) { return black ? word : ~word; };
  return where(three & 4) >> 1 & where(three & 2) & where(three & 1) << 1;
}

// Fills the notches in the middle two of four rows, one byte after the other. What lies beyond the
// ends of a row is black.
class NotchFiller {
 public:
  NotchFiller(int byte_count, bool pinholes) : byte_count_(byte_count), pinholes_(pinholes) {}

  void fill(const std::array<uint8_t*, 4>& rows) {
    rows_ = rows;
    for (byte_ = 0; byte_ < byte_count_; ++byte_) {
      if (rows[kUpper][byte_] == kWhite) continue;
      load(kUpper);
      load(kLower);
      const uint8_t columns = candidates();
      if (columns == 0) continue;
      load(kAbove);
      load(kBelow);
      // A filled notch changes what its neighbours see, so the order is part of the result.
      for (const int column : {0, 6, 7, 1, 2, 3, 4, 5}) {
        if (columns & bit_mask(column)) fill_beside(column);
      }
    }
  }

 private:
  enum Row { kAbove, kUpper, kLower, kBelow };

  void load(Row row) { words_[row] = black_around(rows_[row], byte_, byte_count_, kBlack); }

  // Black pixels of the upper row that may be the corner of a notch, judged within the byte.
  uint8_t candidates() const {
    const uint32_t upper = words_[kUpper] | 0xFF;
    const uint32_t lower = words_[kLower] | 0xFF;
    const uint32_t step = upper & upper << 1 & (lower ^ lower << 1);
    const uint32_t dent = (reading(upper, 0b101) & reading(lower, 0b111)) << 1;
    return static_cast<uint8_t>(((step | dent) >> 8 & 0xFE) | (upper >> 8 & 1));
  }

  // The three pixels of a row around column `x` of the byte.
  uint32_t three(Row row, int x) const { return words_[row] >> (14 - x) & 0b111; }

  void blacken(Row row, int x) {
    set_black(rows_[row], 8 * byte_ + x);
    load(row);
  }

  // Whether the white pixel at `x` of row `own` has black beside it and all along row `floor`,
  // while row `mouth` is open. At the start of a byte the mouth is looked for one column on.
  bool is_vertical_notch(int x, Row mouth, Row own, Row floor) const {
    if (three(own, x) != 0b101 || three(floor, x) != 0b111) return false;
    return three(mouth, x == 1 ? 2 : x) == 0 || (pinholes_ && (three(mouth, x) & 0b010));
  }

  // The same for the lower row and a notch that opens towards the column with bit `mouth`.
  bool is_horizontal_notch(int x, uint32_t mouth) const {
    const uint32_t wall = 0b111 ^ mouth;
    const uint32_t upper = three(kUpper, x);
    const uint32_t own = three(kLower, x);
    const uint32_t below = three(kBelow, x);
    if ((upper & below & wall) != wall || (own & wall) != (wall ^ 0b010)) return false;
    return ((upper | own | below) & mouth) == 0 || (pinholes_ && (own & mouth));
  }

  void fill_beside(int column) {
    const int next = column + 1;
    const bool has_room = byte_ + 1 < byte_count_ || column < 6;
    if (has_room && is_vertical_notch(next, kAbove, kUpper, kLower)) blacken(kUpper, next);
    if (is_horizontal_notch(column, 0b100)) blacken(kLower, column);
    if (has_room &&
        (is_vertical_notch(next, kBelow, kLower, kUpper) || is_horizontal_notch(next, 0b001))) {
      blacken(kLower, next);
    }
  }

  int byte_count_;
  bool pinholes_;
  int byte_ = 0;
  std::array<uint8_t*, 4> rows_{};
  std::array<uint32_t, 4> words_{};
};

void fill_notches(MutableImageView image, bool pinholes) {
  const int byte_count = image.row_bytes();
  const int height = image.height();
  for (int y = 0; y < height; ++y) {
    image.row(y)[byte_count - 1] &= imaging::bits_within(byte_count - 1, image.bounds().columns());
  }
  if (height <= 3) return;
  Vector<uint8_t> outside(byte_count, kBlack);
  NotchFiller filler(byte_count, pinholes);
  const auto fill_from = [&](int upper) {
    const auto row = [&](int y) { return y >= 0 && y < height ? image.row(y) : outside.data(); };
    filler.fill({row(upper - 1), row(upper), row(upper + 1), row(upper + 2)});
  };
  for (int y = 1; y < height - 2; ++y) fill_from(y);
  for (const int y : {0, height - 2, height - 1}) fill_from(y);
}

}  // namespace

void filter_bitonal_by_row_pairs(MutableImageView image) {
  const int byte_count = image.row_bytes();
  const Interval inner_columns{1, 8 * byte_count - 2};
  for (int y = 2; y < image.height() - 2; ++y) {
    const std::array<uint8_t*, 3> rows{image.row(y - 1), image.row(y), image.row(y + 1)};
    for (int byte = 0; byte < byte_count; ++byte) {
      if (rows[1][byte] == kWhite) continue;
      const auto word = [&](int i) { return black_around(rows[i], byte, byte_count, kWhite); };
      uint32_t bumps = 0;
      for (const Pattern& bump : kBumps) {
        bumps |= reading(word(0), bump[0]) & reading(word(1), bump[1]) & reading(word(2), bump[2]);
      }
      rows[1][byte] |= bumps >> 8 & imaging::bits_within(byte, inner_columns);
    }
  }
}

void apply_bitonal_table_op(MutableImageView image) { fill_notches(image, false); }

void fill_hole_mask(MutableImageView image) { fill_notches(image, true); }

}  // namespace eqpx
