/*
 * Forwards each call to one reader. Loading opens the master file before the indexes, because the
 * second step takes the path and the largest n-gram count from the first.
 */
#include "vel/database/similarity/sim_match.h"

namespace tavex::vel::database::similarity {

SimMatch::SimMatch() = default;
SimMatch::~SimMatch() = default;

bool SimMatch::LoadDB(const std::string& path) {
  if (!reader_.open(path, sizeof(char))) return false;
  reader_.LoadHashTable();
  return true;
}

void SimMatch::ReleaseDB() { reader_.close(); }

std::vector<Hit> SimMatch::Retrieve(int measure, double threshold, const std::string& query) const {
  return reader_.Search(query, measure, threshold);
}

}  // namespace tavex::vel::database::similarity
