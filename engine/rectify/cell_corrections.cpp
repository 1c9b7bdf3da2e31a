/*
 * Adds per-cell lighting levels to image rows on demand. A row of cells is made once by the
 * caller's function, widened to one level per byte and added to the source with saturation.
 * CorrectedRows lends each corrected row a pooled buffer and puts its address in the row table
 * behind its view, so a row must be corrected before the view reads it.
 */
#include "engine/rectify/cell_corrections.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace eqpx {

void add_saturated(std::span<const int16_t> corrections, const uint8_t* in, uint8_t* out) {
  const int count = count_of(corrections);
  const int16_t* correction = corrections.data();
  for (int i = 0; i < count; ++i) {
    // Sixteen bits hold every sum, and let the most of them share a register.
    const auto level = static_cast<int16_t>(in[i] + correction[i]);
    // A byte of 250 with +20 makes 270 and becomes 255; 10 with -30 makes -20 and becomes 0.
    out[i] = static_cast<uint8_t>(level < 0 ? int16_t{0} : level > 255 ? int16_t{255} : level);
  }
}

namespace {

// With the channel count known, the copies are moves of registers rather than calls.
template <int kChannels>
void expand_cells(const int16_t* cells, int columns, int16_t* bytes) {
  for (int cell = 0; cell < columns; ++cell, cells += kChannels) {
    for (int i = 0; i < kCorrectionCellPixels; ++i, bytes += kChannels) {
      for (int c = 0; c < kChannels; ++c) bytes[c] = cells[c];
    }
  }
}

}  // namespace

CellCorrections::CellCorrections(int columns, int rows, int channels, MakeRow make_row)
    : columns_(columns),
      rows_(rows),
      channels_(channels),
      make_row_(std::move(make_row)),
      made_(std::max(rows, 0)) {
  const size_t count = static_cast<size_t>(std::max(columns, 0)) * std::max(rows, 0) * channels;
  if (count == 0) return;
  levels_.reset(static_cast<int16_t*>(engine_malloc(count * sizeof(int16_t))));
  if (!levels_) throw std::bad_alloc();
}

std::span<const int16_t> CellCorrections::row(int cell_row) const {
  const size_t size = static_cast<size_t>(columns_) * channels_;
  if (size == 0) return {};
  const std::span<int16_t> cells(levels_.get() + cell_row * size, size);
  // Zeroing waits for the first request, so that the rest of the block stays untouched.
  if (!std::exchange(made_[cell_row], uint8_t{1})) {
    std::ranges::fill(cells, int16_t{0});
    make_row_(cell_row, cells);
  }
  return cells;
}

void expand_cell_row(const CellCorrections& corrections, int y, Vector<int16_t>& bytes) {
  const int channels = corrections.channels();
  bytes.resize(static_cast<size_t>(corrections.columns()) * kCorrectionCellPixels * channels);
  const auto expand = channels == 1   ? expand_cells<1>
                      : channels == 3 ? expand_cells<3>
                                      : expand_cells<4>;
  expand(corrections.row(y / kCorrectionCellPixels).data(), corrections.columns(), bytes.data());
}

void correct_row(ImageView source, std::span<const int16_t> expanded, int y, uint8_t* out) {
  const uint8_t* in = source.row(y);
  add_saturated(expanded, in, out);
  // Ten pixels of three channels hold three whole cells: 27 bytes are corrected, the last pixel
  // and the padding copied.
  std::memcpy(out + expanded.size(), in + expanded.size(), source.stride() - expanded.size());
}

void CorrectedRows::correct(int y) {
  if (owner_of_.empty()) owner_of_.assign(source_.height(), -1);
  if (owner_of_[y] >= 0) return;
  if (free_.empty()) {
    free_.push_back(count_of(buffers_));
    buffers_.emplace_back(source_.stride());
  }
  owner_of_[y] = free_.back();
  free_.pop_back();
  rows_[y] = buffers_[owner_of_[y]].data();
  // With 5 rows of cells, rows 0 to 14 are corrected and those from 15 on copied.
  if (y >= corrections_.rows() * kCorrectionCellPixels) {
    std::memcpy(rows_[y], source_.row(y), source_.stride());
    return;
  }
  // Rows 6, 7 and 8 share cell row 2, so going down the image expands it once.
  if (const int cell_row = y / kCorrectionCellPixels; cell_row != expanded_row_) {
    expand_cell_row(corrections_, y, expanded_);
    expanded_row_ = cell_row;
  }
  correct_row(source_, expanded_, y, rows_[y]);
}

// The row must hold a buffer, or -1 would enter the free list.
void CorrectedRows::forget(int y) {
  free_.push_back(std::exchange(owner_of_[y], -1));
  rows_[y] = nullptr;
}

void CorrectedRows::keep_band(int first, int last) {
  // Rows that leave the band give up their buffers first, so that the new rows can take them; rows
  // in both bands keep their bytes.
  for (int y = first_; y <= last_; ++y) {
    if (y < first || y > last) forget(y);
  }
  for (int y = first; y <= last; ++y) correct(y);
  first_ = first;
  last_ = last;
}

}  // namespace eqpx
