// Lighting corrections that are constant over square cells, applied to rows of an image as they
// are needed rather than to a whole copy of it.
#pragma once

#include "engine/core/image.h"
#include "engine/core/memory.h"

#include <span>

namespace eqpx {

// The correction is constant over squares of this size.
inline constexpr int kCorrectionCellPixels = 3;

// Levels added to an image's pixels, saturated to a byte. Pixels beyond the last whole cell keep
// their levels.
struct CellCorrections {
  int columns = 0;  // Of cells.
  int rows = 0;
  int channels = 0;
  Vector<int16_t> levels;  // By row of cells, then cell, then channel.
};

// Adds each correction to its byte, saturated. Written so that it vectorises; `in` may be `out`.
void add_saturated(std::span<const int16_t> corrections, const uint8_t* in, uint8_t* out);

// The corrections of the bytes of row `y`, as far as its whole cells reach.
void expand_cell_row(const CellCorrections& corrections, int y, Vector<int16_t>& bytes);

// Row `y` of `source` with its `expanded` corrections added, padding included, into `out`.
void correct_row(ImageView source, std::span<const int16_t> expanded, int y, uint8_t* out);

// An image whose chosen rows read corrected. Its other rows must not be read.
class CorrectedRows {
 public:
  CorrectedRows(ImageView source, const CellCorrections& corrections)
      : source_(source),
        corrections_(corrections),
        record_(source.record()),
        rows_(source.height()) {
    record_.rows = rows_.data();
    record_.pixels = nullptr;
    record_.separate_rows = nullptr;
    record_.separate_row_count = 0;
  }
  CorrectedRows(const CorrectedRows&) = delete;
  CorrectedRows& operator=(const CorrectedRows&) = delete;

  // Corrects every row for which `wanted(y)` holds.
  template <class Wanted>
  void correct_rows(Wanted wanted) {
    for (int y = 0; y < source_.height(); ++y) {
      if (wanted(y)) correct(y);
    }
  }

  // Makes the rows from `first` to `last` the corrected ones, reusing the memory of the others.
  void keep_band(int first, int last);

  ImageView view() const { return ImageView(record_); }

 private:
  void correct(int y);
  void forget(int y);

  ImageView source_;
  const CellCorrections& corrections_;
  eqpx_image_type record_;
  Vector<uint8_t*> rows_;
  Vector<Vector<uint8_t>> buffers_;  // Each row's memory, while it is corrected.
  Vector<int> owner_of_;             // Of each row, the index of its buffer, or -1.
  Vector<int> free_;                 // Buffers that no row uses.
  Vector<int16_t> expanded_;         // Of the row of cells last corrected.
  int expanded_row_ = -1;
  int first_ = 0;  // The band that keep_band keeps corrected.
  int last_ = -1;
};

}  // namespace eqpx
