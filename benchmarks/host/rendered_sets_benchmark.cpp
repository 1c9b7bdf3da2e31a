// The readers on seeded sets of hard renders that they never learnt from (tests/support/
// rendered_sets.h). Each run reads a whole set once and reports its figures as counters; time is
// beside the point. With RENDERED_SETS_DUMP set to a folder, each serif page is written there as
// pageN.png beside pageN.txt: its figure, the truth and the reading, a line each.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <regex>
#include <span>

#include "tests/host/support/processing.h"
#include "tests/support/rendered_sets.h"

namespace test_support {
namespace {

constexpr unsigned kCases = 200;

struct Stretch {
  size_t line, start, end;
};
// What the check digits of a card (three lines) and of a passport cover, the digits included.
constexpr Stretch kCardChecks[] = {{0, 5, 30}, {1, 0, 7}, {1, 8, 15}, {1, 18, 30}};
constexpr Stretch kPassportChecks[] = {{1, 0, 10}, {1, 13, 20}, {1, 21, 44}};

// Whether the zone was read as it is wherever a check digit vouches for it.
bool covered_alike(const Lines& read, const Lines& truth) {
  if (read.size() != truth.size()) return false;
  const std::span<const Stretch> stretches =
      truth.size() == 3 ? std::span<const Stretch>(kCardChecks) : kPassportChecks;
  for (const Stretch& stretch : stretches) {
    const std::string& line = read[stretch.line];
    const size_t length = stretch.end - stretch.start;
    if (line.size() < stretch.end ||
        line.compare(stretch.start, length, truth[stretch.line], stretch.start, length) != 0) {
      return false;
    }
  }
  return true;
}

// The results of a card (three lines) and of a passport whose every check was made, the composite
// check's the last. A card's composite that fails is left out of its results, so a zone counts as
// checked only with all of them present.
constexpr int kCardResults = 4;
constexpr int kPassportResults = 5;

// Read as asked plainly, and with the check digits' repair that the capture example asks for.
void passport_zones(benchmark::State& state) {
  const int repair = static_cast<int>(state.range(0));
  int exact = 0, checked_yet_wrong = 0;
  for (auto _ : state) {
    for (unsigned number = 0; number < kCases; ++number) {
      const RenderedCase zone = rendered_zone(number);
      mrz_info_type info{.read_mrz = 1, .repair_check_digits = repair};
      if (EQPX_GetMRZInfo(&info, host_image(zone.image, zone.dpi)) != 0) continue;
      Lines read;
      for (int i = 0; i < info.line_count; ++i) read.emplace_back(info.lines[i].text);
      const int results = read.size() == 3 ? kCardResults : kPassportResults;
      const bool checked = info.check_count == results &&
                           std::all_of(info.check_results, info.check_results + info.check_count,
                                       [](int result) { return result == 1; });
      exact += read == zone.truth;
      checked_yet_wrong += checked && !covered_alike(read, zone.truth);
    }
  }
  state.counters["exact"] = static_cast<double>(exact) / kCases;
  state.counters["checked_yet_wrong"] = checked_yet_wrong;
}
BENCHMARK(passport_zones)
    ->ArgName("repair")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void cheque_code_lines(benchmark::State& state) {
  std::array<int, 4> exact{};
  for (auto _ : state) {
    for (unsigned number = 0; number < kCases; ++number) {
      const RenderedCase cheque = rendered_cheque(number);
      for (int turns = 0; turns < 4; ++turns) {
        check_info_type info{.search_both_directions = 1, .read_text = 1};
        const HostImage image = host_image(quarter_turned(cheque.image, turns), cheque.dpi);
        exact[turns] += EQPX_GetCheckInfo(&info, image) == 0 && info.text == cheque.truth[0];
      }
    }
  }
  for (int turns = 0; turns < 4; ++turns) {
    state.counters["exact_turned_" + std::to_string(turns)] =
        static_cast<double>(exact[turns]) / kCases;
  }
  state.counters["exact_at_worst"] = static_cast<double>(*std::ranges::min_element(exact)) / kCases;
}
BENCHMARK(cheque_code_lines)->Iterations(1)->Unit(benchmark::kSecond);

// Of the words, in any order, as the real text suite counts them.
double word_score(const std::string& found, const std::string& truth) {
  const auto count = [](const std::string& text) {
    static const std::regex kWord(R"(\w+)");
    std::map<std::string, int> counts;
    for (auto at = std::sregex_iterator(text.begin(), text.end(), kWord);
         at != std::sregex_iterator(); ++at) {
      ++counts[at->str()];
    }
    return counts;
  };
  const auto a = count(found), b = count(truth);
  int shared = 0, total = 0;
  for (const auto& [word, n] : a) {
    total += n;
    if (const auto other = b.find(word); other != b.end()) shared += std::min(n, other->second);
  }
  for (const auto& [word, n] : b) total += n;
  return total == 0 ? 1 : 2.0 * shared / total;
}

void serif_pages(benchmark::State& state) {
  double words = 0;
  for (auto _ : state) {
    for (unsigned number = 0; number < kCases; ++number) {
      const RenderedCase page = rendered_serif_page(number);
      const Processed done = process(kFlatOperations + "_DoBinarization__DoRecognizeTextMP_",
                                     host_image(page.image, page.dpi));
      std::string found, truth;
      if (done.status == 0) {
        for (const std::string& line : done.report().of_lines("OCR Data")) found += line + ' ';
      }
      for (const std::string& line : page.truth) truth += line + ' ';
      words += word_score(found, truth);
      if (const char* folder = std::getenv("RENDERED_SETS_DUMP")) {
        const std::string stem = std::string(folder) + "/page" + std::to_string(number);
        cv::imwrite(stem + ".png", page.image);
        std::ofstream(stem + ".txt") << word_score(found, truth) << '\n'
                                     << truth << '\n'
                                     << found << '\n';
      }
    }
  }
  state.counters["words"] = words / kCases;
}
BENCHMARK(serif_pages)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace test_support
