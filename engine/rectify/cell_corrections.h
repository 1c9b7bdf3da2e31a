// Lighting corrections that are constant over square cells, applied to rows of an image as they
// are needed rather than to a whole copy of it.
#pragma once

#include "engine/core/image.h"
#include "engine/core/memory.h"

#include <functional>
#include <memory>
#include <span>
#include <utility>

namespace eqpx {

// The correction is constant over squares of this size.
inline constexpr int kCorrectionCellPixels = 3;

// Levels added to an image's pixels, saturated to a byte. Pixels beyond the last whole cell keep
// their levels. A row of cells is made when it is first asked for, so that rows that nothing reads
// cost nothing, and then kept. One user at a time.
class CellCorrections {
 public:
  // Writes the corrections of a row of cells into `cells`, by cell, then channel; it finds them 0.
  using MakeRow = std::function<void(int cell_row, std::span<int16_t> cells)>;

  CellCorrections() = default;
  CellCorrections(int columns, int rows, int channels, MakeRow make_row);

  bool empty() const { return !make_row_; }
  int columns() const { return columns_; }  // Of cells.
  int rows() const { return rows_; }
  int channels() const { return channels_; }

  // The corrections of a row of cells, by cell, then channel.
  std::span<const int16_t> row(int cell_row) const;

 private:
  struct Free {
    void operator()(int16_t* block) const { engine_free(block); }
  };

  int columns_ = 0;
  int rows_ = 0;
  int channels_ = 0;
  MakeRow make_row_;
  // By row of cells. One block, of which the rows never asked for are never touched and so take
  // no memory; rows of their own would scatter over the heap and keep it from shrinking.
  std::unique_ptr<int16_t[], Free> levels_;
  mutable Vector<uint8_t> made_;  // Of each row of cells.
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
