#include "vel/document/table.h"

#include <stdexcept>
#include <utility>

#include "vel/document/conversions.h"
#include "vel/document/document.h"
#include "vel/document/errors.h"

namespace tavex::vel::document {

Table::Table(std::wstring name) : name_(std::move(name)) {
  if (name_.empty()) throw std::runtime_error(errors::kInvalidName);
}

int Table::addRow(const Document& document, const Row& row) {
  if (!rows_.empty() && row.size() != rows_.front().size()) {
    throw std::runtime_error(errors::kInvalidTableRow);
  }
  for (std::size_t column = 0; column < row.size(); ++column) {
    if (row[column] == kEmptyCell) continue;
    const std::wstring& label = document.getField(row[column]).getLabel();
    const int above = firstFilledCell(column);
    if (above != kEmptyCell && document.getField(above).getLabel() != label) {
      throw std::runtime_error(errors::kInvalidLabel);
    }
  }
  rows_.push_back(row);
  return getNumberOfRows() - 1;
}

const Table::Row& Table::getRow(int index) const {
  if (!isPositionIn(index, rows_)) throw std::runtime_error(errors::kInvalidTableRow);
  return rows_[index];
}

void Table::remapCells(std::span<const int> new_positions) {
  for (Row& row : rows_) {
    for (int& cell : row) {
      cell = isPositionIn(cell, new_positions) ? new_positions[cell] : kEmptyCell;
    }
  }
}

int Table::firstFilledCell(std::size_t column) const {
  for (const Row& row : rows_) {
    if (row[column] != kEmptyCell) return row[column];
  }
  return kEmptyCell;
}

}  // namespace tavex::vel::document
