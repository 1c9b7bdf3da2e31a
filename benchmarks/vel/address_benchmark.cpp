// The American city look-up in 40,000 entries beside the plain look-up within 4 errors, and a
// whole American address, with a small and with that large city dictionary, beside compiling the
// American parser's patterns once.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <set>

#include "jnx/utilities/edit_distance.h"
#include "jnx/utilities/io.h"
#include "tests/support/zip_archive.h"
#include "vel/validation/address/address_helpers.h"
#include "vel/validation/address/address_validation_engine.h"
#include "vel/validation/address/countries/us_address.h"

namespace {

using namespace tavex::vel::validation;
using tavex::jnx::utilities::Io;

constexpr size_t kEntryCount = 40'000;
// Beyond any distance that can occur here: the longest entry has 14 + 10 = 24 characters and the
// key 19, so at most 24 single-character edits separate them.
constexpr int kUnboundedErrors = 99;
constexpr int kPlainErrors = 4;
const std::string kKey = "SPRNGFIELD IL 62704";

// Sorted entries "CITY, IL 6xxxx" of random towns of 4 to 14 letters, and the one that is meant.
const std::vector<std::string>& entries() {
  static const std::vector<std::string> list = [] {
    // The fixed seed gives the same towns in each run, which keeps timings comparable.
    std::mt19937 random(1);
    std::set<std::string> unique = {"SPRINGFIELD, IL 62704"};
    // The set drops duplicates, so the loop runs until the size is reached instead of counting
    // draws; the entry that is meant is one of the 40,000.
    while (unique.size() < kEntryCount) {
      std::string town(4 + random() % 11, ' ');
      for (char& letter : town) letter = static_cast<char>('A' + random() % 26);
      // Adding 10000 and cutting the first digit keeps leading zeros: a sum of 40321 becomes
      // "0321" and the zip code 60321.
      unique.insert(town + ", IL 6" + std::to_string(10000 + random() % 90000).substr(1));
    }
    return std::vector<std::string>(unique.begin(), unique.end());
  }();
  return list;
}

const Fast& dictionary() {
  static const Fast fast = [] {
    Fast built;
    for (const std::string& entry : entries()) built.insert(entry);
    // Closes the dictionary after the last insertion and before the first look-up; `fast` is
    // constant from then on.
    built.finish();
    return built;
  }();
  return fast;
}

// The nearest entry by a scan of all, with the dictionary's order among equals.
MatchResult bruteForceNearest(const std::string& key) {
  std::vector<uint32_t> row;
  // Starts at 100 errors, worse than any real candidate, so the first entry scanned replaces it.
  MatchResult best{kUnboundedErrors + 1, "", 0, 0};
  for (const std::string& entry : entries()) {
    const MatchResult candidate{
        static_cast<int>(tavex::jnx::utilities::editDistance(key, entry, row)), entry, 0,
        static_cast<int>(entry.size())};
    if (MatchResult::SortByErrors(candidate, best)) best = candidate;
  }
  return best;
}

// Compares the look-up with the full scan once before timing, so a fast but wrong answer is never
// reported as a result. This also builds the entries and the dictionary outside the loop.
void NearestCity(benchmark::State& state) {
  const auto found = nearestEntry(dictionary(), kKey, kUnboundedErrors);
  const MatchResult expected = bruteForceNearest(kKey);
  if (!found || found->word != expected.word || found->errors != expected.errors) {
    // Marks the run as failed; returning here leaves the timed loop unentered.
    state.SkipWithError("The stepped look-up differs from the scan.");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(nearestEntry(dictionary(), kKey, kUnboundedErrors));
}

void CityWithinFourErrors(benchmark::State& state) {
  // The first call builds the dictionary, which would otherwise fall into the first timed
  // iteration.
  dictionary();
  for (auto _ : state) benchmark::DoNotOptimize(dictionary().match(kKey, kPlainErrors, 1));
}

// The same look-up with a limit that excludes no entry, so it answers the question of NearestCity
// by the plain method.
void CityWithinNinetyNineErrors(benchmark::State& state) {
  dictionary();
  for (auto _ : state) benchmark::DoNotOptimize(dictionary().match(kKey, kUnboundedErrors, 1));
}

void CityScan(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bruteForceNearest(kKey));
}

// Writes a zip with the single member d/IL.txt and returns its path. The process id keeps runs at
// the same time apart, `name` keeps the two archives of one run apart, and the caller removes the
// file.
std::string archive(const std::string& name, const std::string& entries) {
  const std::string path =
      "/tmp/address_benchmark_" + name + "_" + std::to_string(getpid()) + ".zip";
  test_support::write_zip(path, {{"d/IL.txt", entries}}, 6);
  return path;
}

// The value goes in unescaped between single quotes, so it must hold no quote, ampersand or angle
// bracket.
std::wstring parm(const std::string& name, const std::string& value) {
  return Io::fromUTF8("<Parm name='" + name + "' type='string' value='" + value + "'/>");
}

std::wstring list(const std::string& name, const std::vector<std::string>& values) {
  std::string xml = "<List name='" + name + "'>";
  for (const std::string& value : values) xml += "<Param type='string' value='" + value + "'/>";
  return Io::fromUTF8(xml + "</List>");
}

// With the range 0 the city dictionary holds the one entry that is meant, with 1 all 40,000.
void AmericanAddress(benchmark::State& state) {
  std::string cities = "SPRINGFIELD, IL 62704\n";
  if (state.range(0) == 1) {
    cities.clear();
    for (const std::string& entry : entries()) cities += entry + "\n";
  }
  const std::string cityPath = archive("cities", cities);
  const std::string streetPath = archive("streets", "MAIN STREET\n");
  // Serves as both OutLabels and OutLabelMeanings below, so each output label stands at the same
  // position as its own meaning.
  const std::vector<std::string> meanings = {"Address",      "AddressLine1", "AddressLine2",
                                             "AddressLine3", "AddressLine4", "AddressLine5",
                                             "City",         "State",        "Zip"};
  Configuration configuration;
  configuration.loadFromString(
      L"<Configuration><Section name='A'>" + parm("EngineType", "AddressValidationEngine") +
      list("InLabels", {"L0", "L1"}) + list("OutLabels", meanings) +
      list("OutLabelMeanings", meanings) + parm("CanValidate", "yes") + parm("Debug", "no") +
      parm("UseCityDatabase", "yes") + parm("CityDatabaseFile", cityPath) +
      parm("UseStreetDatabase", "yes") + parm("StreetDatabaseFile", streetPath) +
      L"</Section></Configuration>");
  AddressValidationEngine engine;
  engine.initialize(configuration, L"A");
  tavex::vel::document::Document document;
  document.addPage(0, 1000, 1000);
  // The labels must match InLabels. Both lines carry errors to be corrected, MIAN for MAIN and
  // SPRNGFIELD for SPRINGFIELD, so the look-ups have real work to do.
  document.addField(0, {0, 0, 500, 20}, L"L0", L"123 MIAN ST APT 5", 0.5f);
  document.addField(0, {0, 30, 500, 50}, L"L1", L"SPRNGFIELD IL 62704-1234", 0.5f);
  engine.validate(document, false);  // Loads the dictionaries.
  for (auto _ : state) {
    // Validation works on the document it is given, so each iteration takes a fresh copy of the
    // unvalidated one; the copying is part of the time.
    tavex::vel::document::Document copy = document;
    engine.validate(copy, false);
    benchmark::DoNotOptimize(copy);
  }
  // Only now, after the last validation, since the engine reads the dictionaries from these files.
  std::remove(cityPath.c_str());
  std::remove(streetPath.c_str());
}

void CompileAmericanPatterns(benchmark::State& state) {
  // One iteration compiles the whole table, each pattern being built and dropped at once, so the
  // figure is the cost of one full set.
  for (auto _ : state) {
    for (const wchar_t* text : USPatterns::kTexts) benchmark::DoNotOptimize(Pattern(text));
  }
}

}  // namespace

BENCHMARK(NearestCity)->Unit(benchmark::kMicrosecond);
BENCHMARK(CityWithinFourErrors)->Unit(benchmark::kMicrosecond);
BENCHMARK(CityWithinNinetyNineErrors)->Unit(benchmark::kMicrosecond);
BENCHMARK(CityScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(AmericanAddress)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(CompileAmericanPatterns)->Unit(benchmark::kMicrosecond);
