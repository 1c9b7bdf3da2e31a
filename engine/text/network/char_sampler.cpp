/*
 * Scales a character's box to a small square grid, each cell taking the area-weighted mean of the
 * pixels beneath it, and turns the picture a quarter turn. sample_char_grid settles the box and
 * the margin, then sample_box lays out both axes, reduces pixel rows to cell sums and adds those
 * up into grid columns. Only the row reader differs between gray and 1-bit pages. Stretching and
 * inversion follow on the finished grid, in that order, and leave the margin alone.
 */
#include "engine/text/network/char_sampler.h"

#include <algorithm>
#include <array>

#include "engine/core/memory.h"

namespace eqpx {
namespace {

constexpr int kTightCells = kGridSide - 2 * kGridMargin;

// The pixels under one cell, in units of which a pixel has `cells` and a cell `side`. Those between
// the first and the last count whole.
struct Footprint {
  int first;
  int last;
  int first_weight;
  int last_weight;  // 0 when the last is the first.
};

struct AxisFootprints {
  std::array<Footprint, kGridSide> cells;
  int count;
};

// Works in whole numbers by cutting the axis into length * cells units. With side 30 and cells 20,
// cell 1 spans units 30 to 60: half of pixel 1, weight 10, and all of pixel 2, weight 20. The
// weights of a cell inside the box add up to side.
AxisFootprints lay_out_axis(int origin, int length, int side, int cells) {
  AxisFootprints axis;
  axis.count = std::min(cells, (length * cells + side - 1) / side);
  for (int i = 0; i < axis.count; ++i) {
    const int start = i * side;
    const int end = start + side;
    const int first = start / cells;
    const int last = std::min((end + cells - 1) / cells, length) - 1;
    int last_weight = std::min(end % cells, side);
    // A remainder of 0 means that the cell ends on a pixel's edge, so its last pixel counts whole.
    // A cell no wider than a pixel then has just that one pixel, which first_weight already
    // covers.
    if (last_weight == 0 && side > cells) last_weight = cells;
    axis.cells[i] = {origin + first, origin + last, std::min(cells - start % cells, side),
                     last == first ? 0 : last_weight};
  }
  return axis;
}

// One image row reduced to the cells of the x axis.
using RowSums = std::array<int32_t, kGridSide>;

// `levels` holds the row's levels from the box's left column on.
RowSums reduce_row(const uint8_t* levels, const AxisFootprints& across, int cells) {
  RowSums sums{};
  for (int i = 0; i < across.count; ++i) {
    const Footprint& cell = across.cells[i];
    int between = 0;
    for (int x = cell.first + 1; x < cell.last; ++x) between += levels[x];
    sums[i] = levels[cell.first] * cell.first_weight + between * cells +
              levels[cell.last] * cell.last_weight;
  }
  return sums;
}

// The rows of a gray box as they lie.
class GrayRows {
 public:
  GrayRows(ImageView image, const Rect& box) : image_(image), left_(box.left) {}
  const uint8_t* levels(int y) const { return image_.row(y) + left_; }

 private:
  ImageView image_;
  int left_;
};

// Each byte of a 1-bit row as the levels of its eight pixels: 255 for black, 0 for white.
constexpr auto kPixelLevels = [] {
  std::array<std::array<uint8_t, 8>, 256> levels{};
  for (int byte = 0; byte < 256; ++byte) {
    // A set bit is white: byte 0x7F gives 255 for its leftmost pixel and 0 for the other seven.
    for (int k = 0; k < 8; ++k) levels[byte][k] = byte & (0x80 >> k) ? 0 : 255;
  }
  return levels;
}();

// The rows of a 1-bit box as levels, a byte of pixels at a time.
class BitonalRows {
 public:
  BitonalRows(ImageView image, const Rect& box)
      : image_(image),
        first_byte_(box.left / 8),
        skipped_(box.left % 8),
        levels_(size_t{8} * (box.right / 8 - first_byte_ + 1)) {}

  // The result points into levels_, which the next call overwrites. With a left edge at 13,
  // unpacking starts at byte 1 and the pointer skips 5 levels to reach pixel 13.
  const uint8_t* levels(int y) {
    const uint8_t* bits = image_.row(y) + first_byte_;
    for (size_t i = 0; i < levels_.size() / 8; ++i) {
      std::copy_n(kPixelLevels[bits[i]].data(), 8, &levels_[8 * i]);
    }
    return levels_.data() + skipped_;
  }

 private:
  ImageView image_;
  int first_byte_;
  int skipped_;
  Vector<uint8_t> levels_;
};

template <class Rows>
SampledExtent sample_box(ImageView image, Rect box, int cells, CharGrid& grid, FitMode fit) {
  if (box.empty()) return {};
  const int side = fit == FitMode::kWidth    ? box.width()
                   : fit == FitMode::kHeight ? box.height()
                                             : std::max(box.width(), box.height());
  const AxisFootprints across = lay_out_axis(0, box.width(), side, cells);
  const AxisFootprints down = lay_out_axis(box.top, box.height(), side, cells);
  const int margin = (kGridSide - cells) / 2;
  const bool centred = fit == FitMode::kLongSide;
  // A box 10 wide and 30 high with cells 20 covers 7 cells across and 20 down, so in a grid of 24
  // it takes rows 8 to 14 and columns 21 back to 2.
  const int top_row = margin + (centred ? (cells - across.count) / 2 : 0);
  const int right_column = margin + cells - 1 - (centred ? (cells - down.count) / 2 : 0);
  const double cell_area = static_cast<double>(side) * side;

  Rows rows(image, box);
  RowSums sums{};
  int summed_row = -1;  // Neighbouring cells share rows.
  for (int j = 0; j < down.count; ++j) {
    const Footprint& cell = down.cells[j];
    std::array<double, kGridSide> totals{};  // Whole numbers, held exactly.
    for (int y = cell.first; y <= cell.last; ++y) {
      if (y != summed_row) sums = reduce_row(rows.levels(y), across, cells);
      summed_row = y;
      const double weight = y == cell.first  ? cell.first_weight
                            : y == cell.last ? cell.last_weight
                                             : cells;
      for (int i = 0; i < kGridSide; ++i) totals[i] += sums[i] * weight;
    }
    for (int i = 0; i < across.count; ++i) {
      // x selects the row and y the column from the right, which makes the quarter turn. Dividing
      // by the whole cell area makes any part of a cell outside the box count as level 0.
      grid[(top_row + i) * kGridSide + right_column - j] =
          static_cast<uint8_t>(std::min(255, static_cast<int>(totals[i] / cell_area)));
    }
  }
  return {across.count, down.count};
}

// A box 20 wide at 100 becomes 24 wide at 98, so the original still falls on the central 20 of 24
// cells. The result may reach outside the page.
Rect add_surround(const Rect& box) {
  const int width = kGridSide * box.width() / kTightCells;
  const int height = kGridSide * box.height() / kTightCells;
  const int left = box.left - (width - box.width()) / 2;
  const int top = box.top - (height - box.height()) / 2;
  return {left, top, left + width, top + height};
}

template <class Visit>
void for_each_inner_cell(CharGrid& grid, int margin, Visit visit) {
  for (int row = margin; row < kGridSide - margin; ++row) {
    for (int column = margin; column < kGridSide - margin; ++column) {
      visit(grid[row * kGridSide + column]);
    }
  }
}

void stretch_contrast(CharGrid& grid, int margin) {
  constexpr int kLeastRange = 64;
  int low = 255;
  int high = 0;
  for_each_inner_cell(grid, margin, [&](int level) {
    low = std::min(low, level);
    high = std::max(high, level);
  });
  // Levels 230 to 250 get the range 191 to 255 and come out as 155 to 235. The widened range still
  // holds every level found and is never 0 wide, so the division is defined and the results fit a
  // byte.
  if (high - low < kLeastRange) {
    high = std::min(low + kLeastRange, 255);
    low = high - kLeastRange;
  }
  for_each_inner_cell(grid, margin, [&](uint8_t& level) {
    level = static_cast<uint8_t>((level - low) * 255 / (high - low));
  });
}

void invert_if_bright(CharGrid& grid, int margin) {
  const int cells = kGridSide - 2 * margin;
  int sum = 0;
  for_each_inner_cell(grid, margin, [&](int level) { sum += level; });
  if (sum / (cells * cells) <= 128) return;
  for_each_inner_cell(grid, margin, [](uint8_t& level) { level = 255 - level; });
}

}  // namespace

SampledExtent sample_char_box_bitonal(ImageView image, Rect box, int cells, CharGrid& grid,
                                      FitMode fit) {
  return sample_box<BitonalRows>(image, box, cells, grid, fit);
}

SampledExtent sample_char_box_gray(ImageView image, Rect box, int cells, CharGrid& grid,
                                   FitMode fit) {
  return sample_box<GrayRows>(image, box, cells, grid, fit);
}

CharGrid sample_char_grid(ImageView image, Rect box, const GridOptions& options) {
  CharGrid grid{};
  if (image.empty() || image.bounds().empty()) return grid;
  if (options.with_surround) box = add_surround(box);
  const Rect page = image.bounds();
  // Clamping comes after the surround is added. A box cut off by the page edge is then centred by
  // what remains of it.
  box = {std::clamp(box.left, 0, page.right), std::clamp(box.top, 0, page.bottom),
         std::clamp(box.right, 0, page.right), std::clamp(box.bottom, 0, page.bottom)};

  const int margin = options.with_surround ? 0 : kGridMargin;
  const auto sample = image.is_bitonal() ? sample_char_box_bitonal : sample_char_box_gray;
  sample(image, box, kGridSide - 2 * margin, grid, FitMode::kLongSide);
  if (options.stretch) stretch_contrast(grid, margin);
  if (options.stretch && options.invert) invert_if_bright(grid, margin);
  return grid;
}

}  // namespace eqpx
