/*
 * Checks a similarity search over files that the tests compose themselves, from the hash tables
 * and n-grams at the bottom up to ranked hits. The fixture's store writes the index files first
 * and the master file last, then loads the database, because loading reads the indexes too.
 * Retrieve takes a measure code, a threshold and a query, and returns pairs of edit distance and
 * word. Later tests overwrite single words of the stored files and expect either a refusal or no
 * wrong hit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <set>

#include "tests/support/temp_folder.h"
#include "tests/vel/database/similarity_files.h"
#include "vel/database/similarity/sim_match.h"

namespace tavex::vel::database::similarity {
namespace {

using hashdb::hashdb_base;
using hashdb::hashdb_exception;
using testing::ElementsAre;
using Hits = std::vector<Hit>;

// The values are the codes passed to Retrieve and also index the scores array below, so the order
// must not change.
enum { kExact, kDice, kCosine, kJaccard, kOverlap };

class SimMatchTest : public testing::Test {
 protected:
  // Returns void because ASSERT_TRUE can only leave such a function. It ends this helper and not
  // the calling test.
  void store(const std::set<std::string>& words) {
    const DatabaseFiles files = databaseOf(words);
    for (const auto& [name, bytes] : files.indexes) folder.write(name, bytes);
    master = files.master;
    ASSERT_TRUE(database.LoadDB(folder.write("db", master)));
  }

  test_support::TempFolder folder;
  std::string master;
  SimMatch database;
};

TEST(Hashdb, HashesAsTheStoredFilesDo) {
  EXPECT_EQ(murmurhash2("xyz"), 0xE56CA5C3);
  // Both bytes are above 0x7F, so this value also pins down how bytes with the high bit set enter
  // the hash.
  EXPECT_EQ(murmurhash2("\xC3\xA9"), 0x3A06F129u);
}

TEST(Hashdb, FindsEveryKeyAndNoOtherEvenInFullTables) {
  Records records;
  for (int i = 0; i < 2000; ++i) records["key" + std::to_string(i)] = std::to_string(i * i);
  // With no spare bucket the tables are completely full, and a search for an absent key has to
  // stop without meeting a free one.
  for (size_t spareBuckets : {0, 1}) {
    hashdb_base table;
    const std::string chunk = chunkOf(records, spareBuckets);
    // open reports the length of the chunk alone, without the bytes behind it. Its argument is a
    // temporary, so the table must keep its own copy for the lookups that follow.
    EXPECT_EQ(table.open(chunk + "padding"), chunk.size());
    for (const auto& [key, value] : records) {
      EXPECT_EQ(table.get(key), value);
      EXPECT_EQ(table.get(key + "x"), std::nullopt);
    }
  }
}

TEST(Hashdb, ChecksTheHeader) {
  const std::string chunk = chunkOf({});
  const std::pair<std::string, const char*> cases[] = {
      {chunk.substr(0, 2063), "The memory image is smaller than a chunk header."},
      {withWord(chunk, 0, 0), "Incorrect chunk header"},
      {withWord(withWord(chunk, 12, 0), 8, 0), "Inconsistent byte order"},
      {withWord(chunk, 8, 2), "Incompatible hash database versions"},
      {withWord(chunk, 4, 2065), "The memory image is smaller than a chunk size."}};
  for (const auto& damaged : cases) {
    EXPECT_THAT([&] { hashdb_base().open(damaged.first); },
                testing::ThrowsMessage<hashdb_exception>(testing::StrEq(damaged.second)));
  }
}

TEST(NgramGenerator, MarksPadsAndNumbersRepeats) {
  EXPECT_THAT(kTrigrams("xy"), ElementsAre("\1\1x", "\1xy", "xy\1", "y\1\1"));
  // The second ab is numbered, which makes the n-grams of a word distinct and lets them be counted
  // as a set.
  EXPECT_THAT((ngram_generator{2, false}("abab")), ElementsAre("ab", "ab2", "ba"));
  // Without end marks, a word shorter than n is filled up to one n-gram.
  EXPECT_THAT((ngram_generator{3, false}("a")), ElementsAre("a\1\1"));
  EXPECT_THAT((ngram_generator{1, true}("")), ElementsAre());
}

TEST_F(SimMatchTest, RanksHitsByEditDistanceUntilReleased) {
  store({"london", "londonderry", "paris"});
  // londom shares five trigrams with each word. Cosine gives 5 / 8 = 0.625 for london but 5 /
  // sqrt(8 * 13), about 0.49, for londonderry, which misses the threshold. Overlap divides by the
  // smaller count, 8, and so admits both.
  EXPECT_EQ(database.Retrieve(kCosine, 0.5, "londom"), Hits({{1, "london"}}));
  const Hits both = {{1, "london"}, {6, "londonderry"}};
  EXPECT_EQ(database.Retrieve(kOverlap, 0.5, "londom"), both);
  // The square of this threshold underflows to zero, yet paris, which shares no trigram, must stay
  // out.
  EXPECT_EQ(database.Retrieve(kCosine, 1e-200, "londom"), both);
  // Exact search pays no attention to the threshold, not even a negative one.
  EXPECT_EQ(database.Retrieve(kExact, -1, "paris"), Hits({{0, "paris"}}));
  for (int code : {-1, 5}) EXPECT_EQ(database.Retrieve(code, 0.5, "london"), Hits());
  for (double threshold : {0.0, -1.0, 2.0, std::nan("")}) {
    EXPECT_EQ(database.Retrieve(kDice, threshold, "london"), Hits());
  }

  database.ReleaseDB();
  EXPECT_EQ(database.Retrieve(kExact, 1, "paris"), Hits());
}

TEST_F(SimMatchTest, EveryMeasureAgreesWithItsDefinition) {
  std::mt19937 random(2);
  std::set<std::string> words;
  while (words.size() < 400) {
    std::string word(2 + random() % 12, ' ');
    // Three letters make repeated trigrams common, so the numbering of repeats is put to use.
    for (char& letter : word) letter = "abc"[random() % 3];
    words.insert(word);
  }
  store(words);

  // A score equal to the threshold would leave the outcome to rounding.
  constexpr double kThreshold = 0.5371;  // Reached exactly by no pair.
  // The last stored word is among the queries so that the exact measure has something to find.
  for (const std::string& query :
       {std::string("abcab"), *words.rbegin(), std::string("aaabbbaaacc")}) {
    const auto wanted = kTrigrams(query);
    std::set<std::string> expected[5];
    for (const std::string& word : words) {
      const auto held = kTrigrams(word);
      double shared = 0;
      // The n-grams of a word are distinct, so each adds 0 or 1.
      for (const std::string& ngram : wanted) shared += std::ranges::count(held, ngram);
      const double ofQuery = wanted.size(), ofWord = held.size();
      // Exact, Dice, cosine, Jaccard and overlap, in the order of the measures' codes.
      const double scores[] = {static_cast<double>(wanted == held), 2 * shared / (ofQuery + ofWord),
                               shared / std::sqrt(ofQuery * ofWord),
                               shared / (ofQuery + ofWord - shared),
                               shared / std::min(ofQuery, ofWord)};
      for (int code = kExact; code <= kOverlap; ++code) {
        if (scores[code] >= kThreshold) expected[code].insert(word);
      }
    }
    for (int code = kExact; code <= kOverlap; ++code) {
      std::vector<std::string> found;
      for (const Hit& hit : database.Retrieve(code, kThreshold, query)) found.push_back(hit.second);
      EXPECT_THAT(found, testing::UnorderedElementsAreArray(expected[code])) << query << code;
    }
  }
}

TEST_F(SimMatchTest, ReadsEachIndexWholeAndClosesIt) {
  const auto openFiles = [] {
    // Listing the directory opens a descriptor of its own, but that one is included in both
    // counts.
    const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return std::distance(begin(entries), end(entries));
  };
  const auto before = openFiles();
  store({"london", "paris"});
  EXPECT_EQ(openFiles(), before);

  // The tables keep no tie to their files.
  for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
    if (file.path().extension() == ".cdb") std::filesystem::remove(file.path());
  }
  EXPECT_EQ(database.Retrieve(kExact, 1, "paris"), Hits({{0, "paris"}}));
}

TEST_F(SimMatchTest, RefusesADamagedMasterFile) {
  store({"paris"});
  const std::pair<std::string, const char*> cases[] = {
      {master.substr(0, 35), "Incorrect file format"},
      {withWord(master, 4, 0), "Incompatible byte order"},
      {withWord(master, 8, 1), "Incompatible stream version"},
      {master + "x", "Inconsistent chunk size"},
      {withWord(master, 16, 2), ""},
      {withWord(master, 20, 0), "Incorrect file format"},
      {withWord(master, 32, 0xFFFFFFFF), "Incorrect file format"}};
  for (const auto& [damaged, message] : cases) {
    reader file;
    EXPECT_FALSE(file.open(folder.write("damaged", damaged), 1));
    EXPECT_EQ(file.error_text(), message);
  }
  // A missing master file gives false, whereas an empty index file makes LoadDB throw, as the next
  // test shows.
  EXPECT_FALSE(database.LoadDB(folder.file("missing")));
}

TEST_F(SimMatchTest, StaysInsideADamagedIndex) {
  store({"a"});
  // Holds just one of the three trigrams of a. The overlap is then 1/3, which still passes the low
  // threshold of 0.1 used below.
  const std::string index = chunkOf({{"\1\1a", bytesOf({36})}});
  // The reference of the only filled table: its offset, followed by its bucket count.
  const size_t reference = 16 + murmurhash2("\1\1a") % 256 * 8;
  std::vector<size_t> offsets = {reference, reference + 4};
  // Goes byte by byte, so words that straddle two entries are altered too.
  for (size_t i = kChunkHeaderSize; i + 4 <= index.size(); ++i) offsets.push_back(i);
  for (size_t offset : offsets) {
    // The master file is 36 + 2 = 38 bytes long, so 38 is the first offset past its end.
    for (uint32_t word : {1u, 38u, static_cast<uint32_t>(index.size() - 1), 0xFFFFFFFFu}) {
      folder.write("db.3.cdb", withWord(index, offset, word));
      ASSERT_TRUE(database.LoadDB(folder.file("db")));
      EXPECT_THAT(database.Retrieve(kOverlap, 0.1, "a"), testing::IsSubsetOf({Hit(0, "a")}));
    }
  }

  folder.write("db.3.cdb", "");
  EXPECT_THROW(database.LoadDB(folder.file("db")), hashdb_exception);
  // The failed load also drops the database that was loaded before it.
  EXPECT_EQ(database.Retrieve(kExact, 1, "a"), Hits());
}

}  // namespace
}  // namespace tavex::vel::database::similarity
