#include "engine/text/recognition/reading_quality.h"

#include <algorithm>

#include "engine/core/text.h"

namespace eqpx {

ReadingQuality count_low_confidence_chars(std::string_view text,
                                          std::span<const double> confidences) {
  ReadingQuality quality{.length = count_of(text)};
  for (size_t i = 0; i < std::min(text.size(), confidences.size()); ++i) {
    if (is_one_of(text[i], " \"',.:;")) continue;
    const double confidence = confidences[i];
    quality.strong += confidence > kStrongConfidence;
    if (confidence < kWeakConfidence) {
      ++quality.weak;
    } else if (quality.lowest_acceptable == 0 || confidence < quality.lowest_acceptable) {
      quality.lowest_acceptable = confidence;
    }
  }
  return quality;
}

bool is_better_recognition(int min_length, const ReadingQuality& first,
                           const ReadingQuality& second) {
  if (first.length < min_length) return true;
  if (second.length < min_length) return false;
  if (first.lowest_acceptable <= 0) return true;
  if (second.lowest_acceptable <= 0) return false;
  if (second.strong != first.strong) return second.strong > first.strong;
  if (second.weak != first.weak) return second.weak < first.weak;
  if (second.length == first.length) return second.lowest_acceptable > first.lowest_acceptable;

  // The longer reading wins only if even its worst acceptable character is strong.
  return second.length > first.length ? second.lowest_acceptable > kStrongConfidence
                                      : first.lowest_acceptable <= kStrongConfidence;
}

}  // namespace eqpx
