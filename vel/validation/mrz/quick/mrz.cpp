/*
 * Cuts stretches of text and their lowest confidence out of the recognised lines, and hands whole
 * lines to a document for the validation engine to read.
 */
#include "vel/validation/mrz/quick/mrz.h"

#include <algorithm>
#include <exception>
#include <span>

#include "vel/mrz/mrz_parser_common.h"

namespace tavex::jnx::quick_extractor {

std::string MrzData::value(size_t start, size_t count) const {
  std::string text;
  for (const MrzDigit& digit : std::span(digits_).subspan(start, count)) text += digit.character;
  return text;
}

float MrzData::confidence(size_t start, size_t count) const {
  // At least one character is taken, because ranges::min needs a non-empty range.
  const auto stretch = std::span(digits_).subspan(start, std::max<size_t>(count, 1));
  return std::ranges::min(stretch, {}, &MrzDigit::confidence).confidence;
}

size_t Mrz::lineLength() const {
  // Without lines the length is 0 and nothing throws.
  const size_t length = lines_.empty() ? 0 : lines_.front().length();
  for (const MrzData& line : lines_) {
    if (line.length() != length) throw std::exception();
  }
  return length;
}

void Mrz::toDocument(vel::document::Document& document, int page) const {
  for (size_t line = 0; line < lines_.size(); ++line) {
    const std::string text = lines_[line].value();
    document.addField(page, {}, vel::mrz::lineLabel(line), {text.begin(), text.end()},
                      vel::mrz::kUnverifiedConfidence);
  }
}

}  // namespace tavex::jnx::quick_extractor
