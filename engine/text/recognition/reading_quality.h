// Judges a reading by its characters' confidences, and chooses between two readings of one field.
#pragma once

#include <span>
#include <string_view>

namespace eqpx {

inline constexpr double kWeakConfidence = 0.15;
inline constexpr double kStrongConfidence = 0.35;

// Spaces and small punctuation count towards the length only.
struct ReadingQuality {
  int length = 0;
  int weak = 0;
  int strong = 0;
  double lowest_acceptable = 0;  // The lowest confidence that is not weak; 0 if there is none.
};

ReadingQuality count_low_confidence_chars(std::string_view text,
                                          std::span<const double> confidences);

// Whether `second` should replace `first`. A reading under `min_length` is no reading.
bool is_better_recognition(int min_length, const ReadingQuality& first,
                           const ReadingQuality& second);

}  // namespace eqpx
