// Approximate look-ups in 100,000 words, beside the plain scan that they replace.

#include <benchmark/benchmark.h>

#include <random>
#include <set>

#include "jnx/utilities/edit_distance.h"
#include "vel/database/fuzzy_match/fast.h"

namespace {

using tavex::vel::database::fuzzy_match::Fast;

// Measures how long the dictionary takes to build and compares its two look-ups with an
// edit-distance scan over every word. All of them share one word list, and runQueries restarts its
// generator from the same seed, so the three look-ups get the same sequence of queries.
// buildDictionary calls finish after the last insert, before any query is made.
constexpr size_t kWordCount = 100'000;
constexpr int kMaxErrors = 2;

// Sorted random words of 5 to 12 letters. They share less than real names do.
const std::vector<std::string>& words() {
  // Built on the first call and shared afterwards; the fixed seed gives the same words in every
  // process.
  static const std::vector<std::string> list = [] {
    std::mt19937 random(1);
    std::set<std::string> unique;
    // The set drops duplicates, so the loop counts distinct words and not draws.
    while (unique.size() < kWordCount) {
      // The remainder is 0 to 7, hence lengths of 5 to 12.
      std::string word(5 + random() % 8, ' ');
      for (char& letter : word) letter = static_cast<char>('a' + random() % 26);
      unique.insert(word);
    }
    return std::vector<std::string>(unique.begin(), unique.end());
  }();
  return list;
}

Fast buildDictionary() {
  Fast dictionary;
  for (const std::string& word : words()) dictionary.insert(word);
  dictionary.finish();
  return dictionary;
}

// Times `lookUp` on words of the list with one letter misread.
void runQueries(benchmark::State& state, auto lookUp) {
  const std::vector<std::string>& list = words();
  std::mt19937 random(2);
  for (auto _ : state) {
    std::string query = list[random() % kWordCount];
    // If the letter drawn is already x the query stays an exact word, so it has one error at most.
    query[random() % query.size()] = 'x';
    benchmark::DoNotOptimize(lookUp(query));
  }
}

void Build(benchmark::State& state) {
  // Generates the list now, or the first timed build would pay for it.
  words();
  for (auto _ : state) benchmark::DoNotOptimize(buildDictionary());
}

void Match(benchmark::State& state) {
  const Fast dictionary = buildDictionary();
  runQueries(state,
             [&](const std::string& query) { return dictionary.match(query, kMaxErrors, 1); });
}

void Search(benchmark::State& state) {
  const Fast dictionary = buildDictionary();
  runQueries(state,
             [&](const std::string& query) { return dictionary.search(query, kMaxErrors, 0); });
}

void PlainScan(benchmark::State& state) {
  std::vector<uint32_t> row;
  runQueries(state, [&](const std::string& query) {
    int hits = 0;
    for (const std::string& word : words()) {
      hits += tavex::jnx::utilities::editDistance(word, query, row) <= kMaxErrors;
    }
    return hits;
  });
}

BENCHMARK(Build)->Unit(benchmark::kMillisecond);
BENCHMARK(Match)->Unit(benchmark::kMicrosecond);
BENCHMARK(Search)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainScan)->Unit(benchmark::kMicrosecond);

}  // namespace
