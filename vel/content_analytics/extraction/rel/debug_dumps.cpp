// Dumps of a document's layout vectors as CSV files, for tuning the features: column sums, the
// columns that single out each row, the neighbours of a target row and the rows' overlaps.

#include <fstream>
#include <iostream>
#include <vector>

#include "vel/content_analytics/extraction/rel/rel_extraction_engine.h"

namespace tavex::vel::content_analytics::extraction {
namespace {

// The row whose neighbours "\dbg.Tgt.csv" lists.
constexpr std::size_t kTargetRow = 10;

// Sparse lookup: a column the vector does not store reads as 0, so callers need not tell a missing
// entry from a stored zero.
float valueAt(const FeatureVector& vector, std::uint64_t index) {
  const auto found = vector.data().find(index);
  return found == vector.data().end() ? 0.0f : found->second;
}

}  // namespace

// Keeps the low byte of each wide character. The comma test runs on the narrowed text because
// narrowing can itself make a comma: U+012C ends in 0x2C. Such a token becomes COMMA, so that it
// does not add a cell to its CSV line.
std::string RELExtractionEngine::getToken(const Document& document, std::uint64_t element) {
  std::string token;
  for (wchar_t c : document.getElement(static_cast<int>(element)).getToken()) {
    token += static_cast<char>(c & 0xFF);
  }
  return token.find(',') == std::string::npos ? token : "COMMA";
}

// Adds whole parts of values from 1 up: values 1, 2.7 and 0.5 give 1 + 2 + 0 = 3. Columns at or
// past length are left out, and vector must be a valid row.
std::uint64_t RELExtractionEngine::getCount(const std::vector<FeatureVector>& vectors,
                                            std::uint64_t length, std::uint64_t vector) {
  std::uint64_t count = 0;
  for (const auto& [index, value] : vectors[vector].data()) {
    if (index < length && value >= 1.0f) count += static_cast<std::uint64_t>(value);
  }
  return count;
}

// Counts the columns where both rows hold exactly 1, so a value of 2 adds to getCount but not
// here. With a equal to b it gives the row's number of ones.
std::uint64_t RELExtractionEngine::getOverlap(const std::vector<FeatureVector>& vectors,
                                              std::uint64_t length, std::uint64_t a,
                                              std::uint64_t b) {
  std::uint64_t overlap = 0;
  for (const auto& [index, value] : vectors[a].data()) {
    if (index < length && value == 1.0f && valueAt(vectors[b], index) == 1.0f) ++overlap;
  }
  return overlap;
}

// Row r must belong to element r of the document, since getToken looks up the row's word by that
// number.
void RELExtractionEngine::writeDebug(std::vector<FeatureVector>& vectors, Document& document,
                                     std::string directory) {
  if (vectors.empty()) return;
  // The first vector sets the width for all rows; entries of other rows past it are ignored, which
  // keeps columnSum within bounds.
  const std::uint64_t columns = vectors.front().size();
  const std::size_t rows = vectors.size();
  std::vector<float> columnSum(columns, 0.0f);
  for (const auto& vector : vectors) {
    for (const auto& [index, value] : vector.data()) {
      if (index < columns) columnSum[index] += value;
    }
  }
  std::uint64_t zeroColumns = 0, unitColumns = 0;
  std::vector<std::vector<std::uint64_t>> rowColumns(rows);
  for (std::uint64_t c = 0; c < columns; ++c) {
    zeroColumns += columnSum[c] == 0.0f ? 1 : 0;
    if (columnSum[c] != 1.0f) continue;
    ++unitColumns;
    for (std::size_t r = 0; r < rows; ++r) {
      // A sum of 1 can also come from fractions such as 0.5 + 0.5; then no row holds exactly 1 and
      // the column is listed for none.
      if (valueAt(vectors[r], c) == 1.0f) rowColumns[r].push_back(c);
    }
  }
  std::cout << "\nHave " << zeroColumns << " zero columns out of " << columns << "\n"
            << "Have " << unitColumns << " columns of sum 1 over " << rows << " rows\n";

  std::ofstream file;
  // One stream serves all the files. Closing a stream with no open file sets its fail bit, so the
  // state is cleared before the next open. A file that cannot be opened is skipped and the rest
  // are still written.
  const auto open = [&](const char* name) {
    file.close();
    file.clear();
    file.open(directory + name, std::ios::trunc);
    return file.is_open();
  };
  if (open("\\dbg.Cols.csv")) {
    for (std::uint64_t c = 0; c < columns; ++c) {
      if (columnSum[c] != 0.0f) file << c << "," << columnSum[c] << "\n";
    }
  }
  if (open("\\dbg.Rows.csv")) {
    for (std::size_t r = 0; r < rows; ++r) {
      file << r << "," << rowColumns[r].size() << "," << getToken(document, r);
      for (std::uint64_t c : rowColumns[r]) file << "," << c;
      file << "\n";
    }
  }
  // The target row needs eleven rows; with fewer the file is left out.
  if (rows > kTargetRow && open("\\dbg.Tgt.csv")) {
    for (const auto& [c, value] : vectors[kTargetRow].data()) {
      if (c >= columns || value == 0.0f) continue;
      file << c;
      for (std::size_t r = 0; r < rows; ++r) {
        if (r != kTargetRow && valueAt(vectors[r], c) != 0.0f) file << "," << getToken(document, r);
      }
      file << "\n";
    }
  }
  if (open("\\dbg.Matrix.csv")) {
    file << "Element";
    for (std::size_t r = 0; r < rows; ++r) file << "," << getToken(document, r);
    file << "\n";
    for (std::size_t r = 0; r < rows; ++r) {
      const std::uint64_t count = getCount(vectors, columns, r);
      file << getToken(document, r) << " (" << count << ")";
      for (std::size_t s = 0; s < rows; ++s) {
        const auto overlap = static_cast<float>(getOverlap(vectors, columns, r, s));
        // Divided by the count of row r, so the matrix need not be symmetric. An overlap of 2 with
        // a count of 3 gives 66.67, written as 66; a count of 0 gives 0 instead of a division by
        // zero.
        const float share = count == 0 ? 0.0f : overlap / static_cast<float>(count) * 100.0f;
        file << "," << static_cast<std::uint64_t>(share);
      }
      file << "\n";
    }
  }
  file.close();
}

}  // namespace tavex::vel::content_analytics::extraction
