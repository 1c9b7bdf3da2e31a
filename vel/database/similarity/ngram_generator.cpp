/*
 * Cuts a text into overlapping pieces of ngram_unit bytes, sorted, with repeats numbered so that
 * each string in the result is unique.
 */
#include "vel/database/similarity/ngram_generator.h"

#include <map>

namespace tavex::vel::database::similarity {

std::vector<std::string> ngram_generator::operator()(std::string_view text) const {
  constexpr char kMark = '\x01';
  // With a unit of 3, "ab" gets two marks on each side and yields 4 n-grams.
  const std::string margin(begin_end_marks ? ngram_unit - 1 : 0, kMark);
  std::string padded = margin + std::string(text) + margin;
  if (!begin_end_marks && padded.size() < ngram_unit) padded.resize(ngram_unit, kMark);

  std::map<std::string_view, int> occurrences;
  for (size_t start = 0; start + ngram_unit <= padded.size(); ++start) {
    ++occurrences[std::string_view(padded).substr(start, ngram_unit)];
  }

  std::vector<std::string> ngrams;
  for (const auto& [ngram, count] : occurrences) {
    ngrams.emplace_back(ngram);
    for (int repeat = 2; repeat <= count; ++repeat) {
      // "aaaa" in unmarked pairs gives aa, aa2, aa3.
      ngrams.push_back(std::string(ngram) + std::to_string(repeat));
    }
  }
  return ngrams;
}

}  // namespace tavex::vel::database::similarity
