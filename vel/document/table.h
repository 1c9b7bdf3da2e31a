// A named grid of a document's fields, with one label per column.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace tavex::vel::document {

class Document;

class Table {
 public:
  // Each cell is a position in the document's field list, or kEmptyCell.
  using Row = std::vector<int>;
  static constexpr int kEmptyCell = -1;

  Table() = default;
  // Throws for an empty name.
  explicit Table(std::wstring name);

  bool operator==(const Table&) const = default;

  const std::wstring& getName() const { return name_; }

  // Appends `row` and returns its index. Throws unless it is as long as the first row and each
  // cell is empty or names a field of `document` with its column's label.
  int addRow(const Document& document, const Row& row);

  int getNumberOfRows() const { return static_cast<int>(rows_.size()); }
  int getNumberOfColumns() const { return rows_.empty() ? 0 : static_cast<int>(rows_[0].size()); }
  // Throws for an index outside the rows.
  const Row& getRow(int index) const;
  const std::vector<Row>& getRows() const { return rows_; }

  // Follows a change of the field list in which the field at position i went to
  // `new_positions[i]`, which is kEmptyCell for a field that is gone.
  void remapCells(std::span<const int> new_positions);

  void dump(std::ostream& out) const;

 private:
  int firstFilledCell(std::size_t column) const;

  std::wstring name_;
  std::vector<Row> rows_;
};

}  // namespace tavex::vel::document
