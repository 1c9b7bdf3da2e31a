// Reads a similarity database: a master file of strings, and one index per n-gram count.
//
// The master file is a 36-byte header followed by zero-terminated strings; a string's id is its
// offset in the file. The index "<master>.<count>.cdb" maps each n-gram to the ascending ids of the
// strings of that many n-grams which hold it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vel/database/similarity/hashdb.h"
#include "vel/database/similarity/measure.h"
#include "vel/database/similarity/ngram_generator.h"

namespace tavex::vel::database::similarity {

// The edit distance to the query, in bytes, and the stored string.
using Hit = std::pair<int, std::string>;

class reader {
 public:
  // Reads the master file in place of any earlier database. False if it is missing or damaged,
  // which error_text() then says, or if its characters have another size.
  bool open(const std::string& path, uint32_t expected_char_size);

  // Reads the indexes that exist. Throws hashdb_exception for a damaged one.
  void LoadHashTable();

  // The index of the strings of `count` n-grams, read whole from "<base>.<count>.cdb" through a
  // mapping that is released at once; closed when that file is missing or cannot be mapped.
  static hashdb::hashdb_base open_index(const std::string& base, size_t count);

  void close();

  // The hits of the measure with code `measure_code`, by distance and then by text.
  std::vector<Hit> Search(std::string_view query, int measure_code, double alpha) const;

  // The messages of all failed opens, run together.
  const std::string& error_text() const { return error_text_; }

 private:
  std::vector<uint32_t> retrieve(std::string_view query, const measure::Measure& measure,
                                 double alpha) const;

  std::string base_name_;
  std::string strings_;  // The whole master file.
  ngram_generator ngrams_of_;
  size_t max_size_ = 0;                           // The largest n-gram count of a stored string.
  std::vector<hashdb::hashdb_base> hash_tables_;  // By n-gram count; closed where there is no file.
  std::vector<bool> table_loaded_;                // By n-gram count: whether there is a file.
  std::string error_text_;
};

}  // namespace tavex::vel::database::similarity
