/*
 * Exercises a dictionary that stores sorted words as a graph, searches it with a limit on edit
 * errors, writes it to a binary file and loads it from archives. dictionaryOf builds one from text
 * lines, while fileOf and read turn it into bytes and back; comparing those bytes is how the tests
 * decide that two dictionaries are equal. Words must arrive in unsigned byte order, and finish
 * must follow the last insert before a search gives results. The searches are checked against
 * fixed answers and then against plain edit distance over 50,000 words.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <sstream>

#include "jnx/utilities/edit_distance.h"
#include "jnx/utilities/io.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_archive.h"
#include "tests/vel/database/bytes.h"
#include "vel/database/fuzzy_match/database_map.h"
#include "vel/database/fuzzy_match/fast_serializer.h"

namespace tavex::vel::database::fuzzy_match {

// Failure messages use this form, such as bar:1[0,3). It has to stay in the namespace of
// MatchResult: the framework finds it by argument-dependent lookup, which would not look into the
// unnamed namespace below.
void PrintTo(const MatchResult& result, std::ostream* out) {
  *out << result.word << ':' << result.errors << '[' << result.begin << ',' << result.end << ')';
}

namespace {

using Results = std::vector<MatchResult>;
using testing::HasSubstr;

constexpr char kBarsAndCars[] = "bar\nbars\ncar\ncars\n";

auto FailsWith(const std::string& text) {
  return testing::ThrowsMessage<std::runtime_error>(HasSubstr(text));
}

Fast dictionaryOf(const std::string& lines) {
  std::istringstream in(lines);
  Fast fast;
  fast.load(in);
  return fast;
}

std::string fileOf(const Fast& fast) {
  std::ostringstream out;
  FastSerializer::serialize(out, fast);
  return out.str();
}

Fast read(const std::string& file) {
  std::istringstream in(file);
  Fast fast;
  FastSerializer::deserialize(in, fast);
  return fast;
}

TEST(Fast, SharesPrefixesAndEndings) {
  // The input has a leading blank line, a carriage return, a repeated word and no final newline,
  // and none of these may add a node or a word.
  const Fast fast = dictionaryOf("\nbar\r\nbar\nbars\ncar\ncars");
  // The five nodes are the root and one each after b or c, a, r and s. Both first letters lead to
  // the same node, since what follows them is identical.
  EXPECT_EQ(fast.nNodes(), 5u);
  EXPECT_EQ(fast.nEdges(), 5u);
  EXPECT_EQ(fast.depth(), 4u);
  EXPECT_TRUE(fast.contains("bars"));
  for (const char* absent : {"", "ba", "barsx", "dar"}) EXPECT_FALSE(fast.contains(absent));

  std::ostringstream listing;
  fast.print(listing);
  EXPECT_EQ(listing.str(),
            "1\t\n  b\t2\n  c\t2\n2\t\n  a\t3\n3\t\n  r\t4\n4\tfinal\n  s\t5\n5\tfinal\n");
}

TEST(Fast, WantsWordsInUnsignedByteOrder) {
  EXPECT_TRUE(dictionaryOf("zebra\né").contains("é"));
  // In UTF-8, é starts with byte 0xC3, which sorts after z only if bytes are compared as unsigned.
  // A blank line after a word counts as an empty word out of order, although a leading one is
  // accepted.
  for (const char* lines : {"é\nzebra", "ab\na", "a\n\nb"}) {
    EXPECT_THAT([&] { dictionaryOf(lines); }, FailsWith("Input not sorted."));
  }

  Fast fast;
  fast.insert("b");
  EXPECT_THROW(fast.insert("a"), std::runtime_error);
  // Until finish is called, a search returns nothing, even for a word that was inserted.
  EXPECT_EQ(fast.search("b", 1, 0), Results());
  fast.finish();
  // The refused word must leave no trace, so the file equals that of a dictionary built from b
  // alone.
  EXPECT_EQ(fileOf(fast), fileOf(dictionaryOf("b")));
}

TEST(Fast, MatchesWithinItsLimits) {
  const Fast fast = dictionaryOf(kBarsAndCars);
  // Equal error counts are ordered by length first, so car comes before bars. The word cars would
  // need three errors and is left out.
  EXPECT_EQ(fast.match("bat", 2, -1),
            Results({{1, "bar", 0, 3}, {2, "car", 0, 3}, {2, "bars", 0, 4}}));
  EXPECT_EQ(fast.match("bat", INT_MAX, 1), Results({{1, "bar", 0, 3}}));
  // The result limit differs between the two searches: for match, -1 means all and 0 means none,
  // whereas search takes 0 as all and throws on a negative limit.
  EXPECT_EQ(fast.match("bat", 2, 0), Results());
  EXPECT_EQ(fast.match("", 3, -1), Results({{3, "bar", 0, 3}, {3, "car", 0, 3}}));
  EXPECT_EQ(fast.search("bat", INT_MAX, 1), Results({{1, "bar", 0, 3}}));
  EXPECT_THROW(fast.search("bat", 1, -1), std::length_error);
}

TEST(Fast, FindsTheSpanOfASubstring) {
  const Fast fast = dictionaryOf(kBarsAndCars);
  // The span gives the matched part of the word, here characters 1 and 2 of bar. The limit of
  // three drops cars, which would match as well.
  EXPECT_EQ(fast.matchSubstring("ar", 0, 3),
            Results({{0, "bar", 1, 3}, {0, "car", 1, 3}, {0, "bars", 1, 3}}));
  // An empty query has no starting point in the word, which is reported as begin -1.
  EXPECT_EQ(fast.matchSubstring("", 0, 1), Results({{0, "bar", -1, 3}}));
  // One error turns lomdon into london, which follows the five characters of "east " and ends
  // before 11.
  EXPECT_EQ(dictionaryOf("east london road").matchSubstring("lomdon", 2, -1),
            Results({{1, "east london road", 5, 11}}));
}

TEST(Fast, AgreesWithBruteForce) {
  // The fixed seed makes a failing trial repeatable.
  std::mt19937 random(1);
  const auto randomWord = [&] {
    std::string word(1 + random() % 10, ' ');
    for (char& letter : word) letter = "abcdefg\xE9"[random() % 8];
    return word;
  };
  // The set drops duplicates and compares characters as unsigned bytes, which is just the order
  // that insert demands, 0xE9 included.
  std::set<std::string> words;
  while (words.size() < 50'000) words.insert(randomWord());
  Fast built;
  for (const std::string& word : words) built.insert(word);
  built.finish();
  // The searches run on the dictionary as read back, so they cover the file round trip as well.
  const Fast fast = read(fileOf(built));

  std::vector<uint32_t> row;
  for (int trial = 0; trial < 16; ++trial) {
    const std::string query = randomWord();
    const int maxErrors = trial % 4;
    Results expected;
    for (const std::string& word : words) {
      const int errors = jnx::utilities::editDistance(query, word, row);
      if (errors <= maxErrors) expected.push_back({errors, word, 0, static_cast<int>(word.size())});
    }
    std::ranges::sort(expected, MatchResult::SortByErrors);
    EXPECT_EQ(fast.match(query, maxErrors, Fast::kAllResults), expected);

    Results found = fast.search(query, maxErrors, 0);
    // search promises an order by errors only, so this is checked first and ties are then sorted
    // before the full comparison.
    EXPECT_TRUE(std::ranges::is_sorted(found, {}, &MatchResult::errors));
    std::ranges::sort(found, MatchResult::SortByErrors);
    EXPECT_EQ(found, expected);

    // A limited match must be the head of the full list. The minimum keeps resize from adding
    // blank results when fewer than seven exist.
    expected.resize(std::min<size_t>(expected.size(), 7));
    EXPECT_EQ(fast.match(query, maxErrors, 7), expected);
  }
}

TEST(FastSerializer, WritesTheFileFormat) {
  const std::string file = fileOf(dictionaryOf(kBarsAndCars));
  EXPECT_EQ(file.size(), 380u);
  EXPECT_TRUE(file.starts_with(bytesOf({5, 5, 7, 4, /*root*/ 0, 0, 0, 6, 2, 'b', 1, 'c', 1})));
  // The last eight words are a bit set with one bit per byte value. Its fourth word covers codes
  // 96 to 127, so a, b and c set bits 1 to 3, and r and s bits 18 and 19.
  EXPECT_TRUE(file.ends_with(bytesOf({0, 0, 0, 0xC000E, 0, 0, 0, 0})));  // a, b, c, r and s.
  EXPECT_EQ(fileOf(read(file)), file);
  EXPECT_EQ(fileOf(dictionaryOf("")), bytesOf({1, 0, 1, 0}) + std::string(52, '\0'));
}

TEST(FastSerializer, ReportsFilesThatCannotBeOpened) {
  const std::string path = "/no/such/folder/words";
  Fast fast;
  EXPECT_THROW(fast.load(path), std::runtime_error);
  EXPECT_THAT([&] { FastSerializer::deserialize(path, fast); },
              FailsWith("Can't read from stream."));
  EXPECT_THROW(FastSerializer::serialize(path, dictionaryOf("a")), std::runtime_error);
}

TEST(FastSerializer, RefusesDamagedFilesOrReadsThemSafely) {
  const std::string file = fileOf(dictionaryOf(kBarsAndCars));
  for (size_t length = 0; length < file.size(); ++length) {
    EXPECT_THAT([&] { read(file.substr(0, length)); }, FailsWith("Reached end of stream"));
  }
  // The header takes 16 bytes and the root 36. Nodes 1 to 3 take 28 each, so node 3 begins at 108
  // and its edge target, the last word, lies at 132. Pointing it at node 1 closes a loop through a
  // and r.
  constexpr size_t kDepth = 12, kTargetOfNodeThree = 132;
  // The longest word has four letters, so a stated depth of three contradicts the graph.
  EXPECT_THAT([&] { read(withWord(file, kDepth, 3)); }, FailsWith("depth"));
  EXPECT_THAT([&] { read(withWord(file, kTargetOfNodeThree, 1)); }, FailsWith("Cycle"));

  // A changed word may be refused or may give a different dictionary. What loads must still be
  // searchable, with results that the dictionary itself contains; an exception other than
  // runtime_error fails the test.
  for (size_t offset = 0; offset < file.size(); offset += 4) {
    for (uint32_t word : {0u, 1u, 2u, 4u, 5u, 7u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
      Fast fast;
      try {
        fast = read(withWord(file, offset, word));
      } catch (const std::runtime_error&) {
        continue;
      }
      for (const Results& results :
           {fast.match("bat", 9, -1), fast.matchSubstring("at", 9, -1), fast.search("bat", 3, 0)}) {
        for (const MatchResult& result : results) EXPECT_TRUE(fast.contains(result.word));
      }
    }
  }
}

TEST(DatabaseMap, LoadsTheDictionariesOfAnArchive) {
  // The MX entries each miss one condition: a folder name, a lower-case extension or some content.
  // US occurs twice, and the serialized entry is the one expected.
  const test_support::ZipEntries entries = {{"d/CA.txt", kBarsAndCars},
                                            {"old/US.txt", "stale"},
                                            {"a/b/US.fdf", fileOf(dictionaryOf(kBarsAndCars))},
                                            {"MX.txt", "a"},
                                            {"/MX.txt", "a"},
                                            {"d/MX.TXT", "a"},
                                            {"d/MX.txt", ""},
                                            {"d/.txt", "a"},
                                            {"d/FR.txt", "b\na"},
                                            {"d/DE.txt", "berlin"}};
  const test_support::TempFolder folder;
  test_support::write_zip(folder.file("sound.zip"), entries, 0);
  std::string zip = jnx::utilities::Io::readWholeTextFile(folder.file("sound.zip"));
  // Level 0 stores the text uncompressed, so the city can be found and altered in the raw archive
  // without touching its checksum.
  zip.at(zip.find("berlin")) = 'm';
  DatabaseMap map;
  map.initialize(L"Engine", "cities", folder.write("cities.zip", zip));

  EXPECT_EQ(map.getDb("DE"), nullptr) << "the checksum does not match";
  for (const char* name : {"CA", "US"}) {
    const Fast* fast = map.getDb(name);
    ASSERT_NE(fast, nullptr);
    EXPECT_EQ(fileOf(*fast), fileOf(dictionaryOf(kBarsAndCars)));
    // A second request returns the same object. The unsorted FR entry fails when asked for, not in
    // initialize, and does so again on the next round.
    EXPECT_EQ(map.getDb(name), fast);
    EXPECT_THAT([&] { map.getDb("FR"); }, FailsWith("Input not sorted."));
  }
  EXPECT_EQ(map.getDb("MX"), nullptr);
  EXPECT_EQ(map.getDb(""), nullptr);

  EXPECT_THAT([&] { DatabaseMap().initialize(L"Engine", "streets", folder.file("none.zip")); },
              FailsWith("Engine: Could not open the streets database."));
}

}  // namespace
}  // namespace tavex::vel::database::fuzzy_match
