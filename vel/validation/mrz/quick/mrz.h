// The recognised text of a machine-readable zone, with a confidence for each character. Lines and
// positions count from 0, and a stretch must lie within its line.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "vel/document/document.h"

namespace tavex::jnx::quick_extractor {

struct MrzDigit {
  char character = '<';
  float confidence = 0;  // 0 to 1.
};

// One line.
class MrzData {
 public:
  explicit MrzData(std::vector<MrzDigit> digits) : digits_(std::move(digits)) {}

  size_t length() const { return digits_.size(); }
  std::string value(size_t start, size_t count) const;
  std::string value() const { return value(0, length()); }
  // That of the least sure character; for an empty stretch, that of the character at `start`.
  float confidence(size_t start, size_t count) const;

 private:
  std::vector<MrzDigit> digits_;
};

// The lines, top line first. A zone that could not be read has none.
class Mrz {
 public:
  Mrz() = default;
  explicit Mrz(std::vector<MrzData> lines) : lines_(std::move(lines)) {}

  size_t lineCount() const { return lines_.size(); }
  // Throws std::exception when the lines differ in length.
  size_t lineLength() const;

  std::string value(size_t line, size_t start, size_t count) const {
    return lines_[line].value(start, count);
  }
  float confidence(size_t line, size_t start, size_t count) const {
    return lines_[line].confidence(start, count);
  }

  // Adds the lines to an existing page, as the unverified fields "MRZ1", "MRZ2" and so on.
  void toDocument(vel::document::Document& document, int page) const;

 private:
  std::vector<MrzData> lines_;
};

}  // namespace tavex::jnx::quick_extractor
