// Approximate string search in a prebuilt n-gram database: a service that the library exports.
#pragma once

#include <string>
#include <vector>

#include "vel/database/similarity/reader.h"

namespace tavex::vel::database::similarity {

// Any number of threads may retrieve at once, as long as none loads or releases.
class SimMatch {
 public:
  SimMatch();
  ~SimMatch();

  // False when the master file at `path` is missing or damaged, or its characters are not bytes.
  // Throws hashdb::hashdb_exception when an index file is damaged.
  bool LoadDB(const std::string& path);

  // Frees the database. Nothing is found until the next LoadDB.
  void ReleaseDB();

  // The stored strings whose similarity to `query` reaches `threshold`, nearest first. `measure`
  // is 0 exact, 1 Dice, 2 cosine, 3 Jaccard or 4 overlap. Any other code finds nothing, nor does a
  // threshold outside (0, 1], which only the exact measure ignores.
  std::vector<Hit> Retrieve(int measure, double threshold, const std::string& query) const;

 private:
  reader reader_;
};

}  // namespace tavex::vel::database::similarity
