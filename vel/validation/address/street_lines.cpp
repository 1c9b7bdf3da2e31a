/*
 * Turns a list of street lines into the record's numbered line members and its joined Address. One
 * pass gathers the texts, the rectangles and the numbered copies; Address is built last from what
 * the pass gathered.
 */
#include "vel/validation/address/street_lines.h"

#include "vel/validation/address/address_helpers.h"

namespace tavex::vel::validation {
namespace {

Field copyAt(const StreetLine& line, std::optional<float> confidence) {
  return copyOf(*line.line, line.text, confidence.value_or(line.line->getConfidence()));
}

}  // namespace

void setStreetLines(ValidationAddress& address, std::span<const StreetLine> lines,
                    std::optional<float> firstConfidence, std::optional<float> restConfidence,
                    const std::wstring& separator) {
  if (lines.empty()) return;
  std::vector<std::wstring> texts;
  document::Rectangle bounds = lines.front().line->getRectangle();
  for (size_t i = 0; i < lines.size(); ++i) {
    texts.push_back(lines[i].text);
    bounds.join(lines[i].line->getRectangle());
    // With seven lines, the first five fill members 1 to 5, the sixth is only joined into Address,
    // and the seventh overwrites member 5.
    const size_t number = std::min(i + 1, kStreetLineCount);
    if (i + 1 <= kStreetLineCount || i + 1 == lines.size()) {
      addressLine(address, number) = copyAt(lines[i], i == 0 ? firstConfidence : restConfidence);
    }
  }
  address.Address = copyAt(lines.front(), firstConfidence);
  address.Address.setValue(join(texts, separator));
  address.Address.setRectangle(bounds);
}

}  // namespace tavex::vel::validation
