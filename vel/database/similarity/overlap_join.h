// Finds the strings of one index that hold enough of a query's n-grams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vel/database/similarity/hashdb.h"

namespace tavex::vel::database::similarity {

// Appends the ids that `index` lists under at least `needed` of `ngrams`, which is between one and
// all of them.
void overlapjoin(const hashdb::hashdb_base& index, std::span<const std::string> ngrams,
                 size_t needed, std::vector<uint32_t>& ids);

}  // namespace tavex::vel::database::similarity
