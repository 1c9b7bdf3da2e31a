// Writes the files of a similarity database, which the library itself only reads.
#pragma once

#include <map>
#include <set>

#include "tests/vel/database/bytes.h"
#include "vel/database/similarity/sim_match.h"

namespace tavex::vel::database::similarity {

using hashdb::murmurhash2;
using Records = std::map<std::string, std::string>;

// Three characters per n-gram, with the ends of the word marked; the master header written below
// repeats the 3.
constexpr ngram_generator kTrigrams{3, true};
// Sixteen bytes of fixed header, then 256 table references of 8 bytes each: 16 + 2048 = 2064.
constexpr size_t kChunkHeaderSize = 2064;

// Without spare buckets, every probe that misses would go round for ever.
inline std::string chunkOf(const Records& records, size_t spareBuckets = 1) {
  std::string body;
  std::vector<std::pair<uint32_t, size_t>> tables[256];
  for (const auto& [key, value] : records) {
    tables[murmurhash2(key) % 256].emplace_back(murmurhash2(key), kChunkHeaderSize + body.size());
    body += bytesOf({key.size()}) + key + bytesOf({value.size()}) + value;
  }
  std::string references;
  for (const auto& entries : tables) {
    std::vector<std::string> buckets(entries.empty() ? 0 : entries.size() + spareBuckets);
    // The offset must be taken before the buckets are appended to body, as it points at the first
    // of them.
    references += bytesOf({entries.empty() ? 0 : kChunkHeaderSize + body.size(), buckets.size()});
    for (const auto& [hash, offset] : entries) {
      // The low eight bits already chose the table, so the bucket comes from the remaining ones.
      size_t bucket = (hash >> 8) % buckets.size();
      while (!buckets[bucket].empty()) bucket = (bucket + 1) % buckets.size();
      buckets[bucket] = bytesOf({hash, offset});
    }
    // Offset 0 marks a free bucket, as records start at 2064 or later.
    for (const std::string& bucket : buckets) body += bucket.empty() ? bytesOf({0, 0}) : bucket;
  }
  return "\x43\x44\x42\x2B" + bytesOf({kChunkHeaderSize + body.size(), 1, 0x62445371}) +
         references + body;
}

struct DatabaseFiles {
  std::string master;  // To be named "db".
  Records indexes;     // By file name.
};

// Needs at least one word, because the header takes the largest n-gram count from the last index.
// Words are grouped by that count: paris has 5 + 2 = 7 trigrams and goes to db.7.cdb.
inline DatabaseFiles databaseOf(const std::set<std::string>& words) {
  std::string strings;
  std::map<size_t, Records> indexes;
  for (const std::string& word : words) {
    const auto ngrams = kTrigrams(word);
    // The 36 is the length of the master header, and the offset is taken before the word is
    // appended. For london and paris the offsets are 36 and 43.
    for (const auto& ngram : ngrams)
      indexes[ngrams.size()][ngram] += bytesOf({36 + strings.size()});
    strings += word + '\0';
  }
  DatabaseFiles files = {
      "SSDB" + bytesOf({0x62445371, 2, 36 + strings.size(), 1, 3, 1, 0, indexes.rbegin()->first}) +
      strings};
  for (const auto& [count, records] : indexes) {
    files.indexes["db." + std::to_string(count) + ".cdb"] = chunkOf(records);
  }
  return files;
}

}  // namespace tavex::vel::database::similarity
