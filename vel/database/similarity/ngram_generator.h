// Cuts a byte string into the n-grams under which the similarity database indexes it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavex::vel::database::similarity {

struct ngram_generator {
  // The n-grams in byte order. Repeats are numbered ("aa", "aa2", "aa3"), so that two strings
  // share an n-gram only as often as both hold it.
  std::vector<std::string> operator()(std::string_view text) const;

  size_t ngram_unit = 3;  // At least 1.
  bool begin_end_marks = false;
};

}  // namespace tavex::vel::database::similarity
