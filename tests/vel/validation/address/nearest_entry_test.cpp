/*
 * Compares nearestEntry with a plain scan over 2000 random words, for 100 random keys. The scan
 * computes each edit distance and ranks the candidates with MatchResult::SortByErrors, and the
 * look-up must return the same word and distance.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "jnx/utilities/edit_distance.h"
#include "vel/validation/address/address_helpers.h"

namespace tavex::vel::validation {
namespace {

// The stepped look-up finds what a scan of every entry finds, ties broken by length and bytes.
TEST(NearestEntry, EqualsAScanOfAllEntries) {
  // The fixed seed gives the same words and keys on each run, so a failure can be repeated.
  std::mt19937 random(7);
  const auto randomText = [&](size_t length) {
    std::string text(length, ' ');
    // Six letters only, so that equal distances are frequent and the tie rules get exercised.
    for (char& letter : text) letter = static_cast<char>('A' + random() % 6);
    return text;
  };
  std::set<std::string> unique;
  while (unique.size() < 2000) unique.insert(randomText(3 + random() % 10));
  const std::vector<std::string> entries(unique.begin(), unique.end());
  Fast dictionary;
  for (const std::string& entry : entries) dictionary.insert(entry);
  // The dictionary is completed after the last insert and before the first look-up.
  dictionary.finish();

  std::vector<uint32_t> row;
  for (int query = 0; query < 100; ++query) {
    // Keys have 1 to 25 letters and entries 3 to 12, so some keys are shorter or longer than every
    // entry.
    const std::string key = randomText(1 + random() % 25);
    MatchResult best{1000, "", 0, 0};
    for (const std::string& entry : entries) {
      const MatchResult candidate{static_cast<int>(jnx::utilities::editDistance(key, entry, row)),
                                  entry, 0, 0};
      if (MatchResult::SortByErrors(candidate, best)) best = candidate;
    }
    const auto found = nearestEntry(dictionary, key, 99);
    ASSERT_TRUE(found) << key;
    EXPECT_EQ(found->word, best.word) << key;
    EXPECT_EQ(found->errors, best.errors) << key;
    // One error less than the best distance must find nothing; for an exact hit that limit is -1.
    EXPECT_FALSE(nearestEntry(dictionary, key, best.errors - 1)) << key;
  }
}

}  // namespace
}  // namespace tavex::vel::validation
