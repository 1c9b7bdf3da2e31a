// The parser's cutting of lines into fields.

#include "vel/mrz/generic_mrz_parser.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace tavex::vel::mrz {
namespace {

// Reads the fields of one line, in layout order.
class LineSplitter {
 public:
  // Until an open-ended field has moved the cursor, a floating field starts at the last character.
  // An empty line puts the cursor at -1, which `cut` turns into an empty span.
  LineSplitter(std::wstring line, std::span<const FieldSpan> positions)
      : line_(std::move(line)),
        size_(static_cast<int>(line_.size())),
        positions_(positions),
        cursor_(size_ - 1) {}

  // A length of 0 or more is fixed and clipped to the line; a negative one gives the number of
  // fillers that end the field. If the start is negative too, the field floats and begins at the
  // cursor. In "P<UTODOE<<JANE<ANN<<<", {5, -2} gives "DOE" and a following {-1, -2} gives "JANE
  // ANN".
  FieldSpan cut(size_t field) {
    const FieldSpan position = positions_[field];
    const bool isFloating = position.start < 0 && position.length < 0;
    const int start = isFloating ? cursor_ : position.start;
    if (start < 0 || start >= size_) return {};
    if (position.length >= 0) return {start, std::min(position.length, size_ - start)};
    // Widened before the sign changes, because the lowest int has no positive counterpart.
    return findNextField(start, -int64_t{position.length}, limitOf(field));
  }

  std::wstring text(FieldSpan span) const { return line_.substr(span.start, span.length); }

 private:
  // Where the next field with a place of its own begins.
  int limitOf(size_t field) const {
    // A floating field's negative start counts as 0 here, so a later field with a start above 0
    // can bound it.
    const int ownStart = std::max(positions_[field].start, 0);
    for (const FieldSpan& later : positions_.subspan(field + 1)) {
      if (later.start > ownStart) return std::min(later.start, size_);
    }
    return size_;
  }

  // The field from `start` up to a run of fillers, or else to `limit`. Shorter runs become blanks,
  // and the cursor moves behind what ended the field.
  FieldSpan findNextField(int start, int64_t runLength, int limit) {
    // When fewer characters remain than the run needs, the scan is skipped and the field reaches
    // to `limit` with its fillers unblanked.
    const bool runFitsLine = start + runLength <= size_;
    for (int i = start, run = 0; runFitsLine && i < limit; ++i) {
      run = line_[i] == kFiller ? run + 1 : 0;
      if (run == runLength) {
        cursor_ = i + 1;
        return {start, cursor_ - run - start};
      }
      // This changes the splitter's own copy. The parser's `mrzLines` must keep their fillers,
      // since check digits are computed over them.
      if (run > 0) line_[i] = L' ';
    }
    cursor_ = limit;
    return {start, std::max(limit - start, 0)};
  }

  std::wstring line_;
  int size_;
  std::span<const FieldSpan> positions_;
  int cursor_;  // Where the next floating field starts.
};

}  // namespace

void GenericMRZParser::parse(size_t lineCount) {
  // Must come before the split, so that the fields are cut from the repaired lines.
  checkSumValidation();

  const FieldTable<FieldSpan>& positions = parserConfiguration.textFields.fieldPositions;
  lineCount = std::min(lineCount, positions.size());
  fieldValues.assign(lineCount, {});
  fieldSpans.assign(lineCount, {});
  for (size_t line = 0; line < lineCount; ++line) {
    LineSplitter splitter(line < mrzLines.size() ? mrzLines[line] : L"", positions[line]);
    for (size_t field = 0; field < positions[line].size(); ++field) {
      const FieldSpan span = splitter.cut(field);
      fieldSpans[line].push_back(span);
      // `cut` has to run first, as it also blanks the fillers that this text would otherwise show.
      fieldValues[line].push_back(splitter.text(span));
    }
  }
}

std::wstring GenericMRZParser::getFieldString(FieldLocation at) const {
  if (at.line >= mrzLines.size()) return {};
  const std::wstring& line = mrzLines[at.line];
  const auto [start, length] = parserConfiguration.textFields.fieldPositions[at];
  if (start < 0 || length < 0 || start >= std::ssize(line)) return {};
  return line.substr(start, length);
}

document::Document GenericMRZParser::getDocument(const std::vector<std::wstring>& labels) const {
  document::Document result;
  result.addPage(0, document::Page::NORMALIZED_WIDTH, document::Page::NORMALIZED_HEIGHT);
  for (FieldLocation at : parserConfiguration.fields()) {
    const std::wstring& name = parserConfiguration.textFields.fieldNames[at];
    // `parse` may have split fewer lines than the layout has.
    if (at.line >= fieldValues.size() || std::ranges::count(labels, name) == 0) continue;
    result.addField(0, {}, name, TrimEnd(fieldValues[at], L' '),
                    validateChecksum(at) ? kVerifiedConfidence : kUnverifiedConfidence);
  }
  return result;
}

}  // namespace tavex::vel::mrz
