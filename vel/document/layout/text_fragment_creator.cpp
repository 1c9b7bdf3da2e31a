#include "vel/document/layout/text_fragment_creator.h"

#include <algorithm>
#include <cstdint>

#include "jnx/utilities/runs.h"

namespace tavex::vel::document {
namespace {

// Lifts the thresholds just above the spans that they land on, so that the top level joins all.
constexpr float kThresholdLift = 0.0001f;

// The widths that the pairs of neighbours of one line span, both words included.
class Spans {
 public:
  Spans(const std::vector<int>& line, const std::vector<Element>& elements)
      : line_(line), elements_(elements) {
    for (std::size_t i = 1; i < line.size(); ++i) {
      const float span = spanOf(line[i - 1], line[i]);
      least_ = std::min(least_, span);
      greatest_ = std::max(greatest_, span);
    }
  }

  Groups<int> fragments(int level, int top_level) const {
    const float threshold = level == 0 ? least_
                                       : (greatest_ - least_) * static_cast<float>(level) /
                                                 static_cast<float>(top_level) +
                                             least_ + kThresholdLift;
    Groups<int> result;
    jnx::utilities::appendRuns(
        line_, [&](int previous, int next) { return spanOf(previous, next) >= threshold; }, result);
    return result;
  }

 private:
  float spanOf(int previous, int next) const {
    return static_cast<float>(std::int64_t{elements_.at(next).getRectangle().right} -
                              elements_.at(previous).getRectangle().left);
  }

  const std::vector<int>& line_;
  const std::vector<Element>& elements_;
  float least_ = 1e30f;
  float greatest_ = 0;
};

// One cut for each of `first` to `last`; a negative count is the vector's length error.
std::vector<Cut> cutsFor(int first, int last) {
  return std::vector<Cut>(static_cast<std::size_t>(std::int64_t{last} - first + 1));
}

}  // namespace

template <typename CutLines>
auto TextFragmentCreator::cutEachPage(const Document& document, CutLines cut_lines) {
  line_creator_.computePageLineElementIndices(document);
  elements_ = document.getElements();
  std::vector<std::invoke_result_t<CutLines, Groups<int>>> pages(document.getNumPages());
  for (int page = 0; page < std::ssize(pages); ++page) {
    const Groups<int> lines = GetLineElements(page);
    if (!lines.empty()) pages[page] = cut_lines(lines);
  }
  return pages;
}

std::vector<std::vector<Cut>> TextFragmentCreator::extractTextFragments(const Document& document,
                                                                        int top_level) {
  return cutEachPage(
      document, [&](const Groups<int>& lines) { return ComputeTextFragments(lines, top_level); });
}

std::vector<Cut> TextFragmentCreator::extractTextFragmentsL(const Document& document, int length) {
  return cutEachPage(
      document, [&](const Groups<int>& lines) { return ComputeTextFragmentsC(lines, length); });
}

std::vector<std::vector<Cut>> TextFragmentCreator::extractTextFragmentsL(const Document& document,
                                                                         int shortest,
                                                                         int longest) {
  return cutEachPage(document, [&](const Groups<int>& lines) {
    std::vector<Cut> cuts = cutsFor(shortest, longest);
    for (int i = 0; i < std::ssize(cuts); ++i) cuts[i] = ComputeTextFragmentsC(lines, shortest + i);
    return cuts;
  });
}

std::vector<Cut> TextFragmentCreator::ComputeTextFragments(const Groups<int>& lines,
                                                           int top_level) const {
  std::vector<Cut> levels = cutsFor(0, top_level);
  for (const std::vector<int>& line : lines) {
    const Spans spans(line, elements_);
    for (int level = 0; level < std::ssize(levels); ++level) {
      levels[level].push_back(spans.fragments(level, top_level));
    }
  }
  return levels;
}

Cut TextFragmentCreator::ComputeTextFragmentsC(const Groups<int>& lines, int length) const {
  Cut cut;
  for (const std::vector<int>& line : lines) {
    Groups<int>& fragments = cut.emplace_back();
    for (auto start = line.begin(); start != line.end(); ++start) {
      std::ptrdiff_t characters = 0;
      auto end = start;
      do {
        characters += std::ssize(elements_.at(*end++).getToken());
      } while (characters < length && end != line.end());
      if (characters == length) fragments.emplace_back(start, end);
    }
  }
  return cut;
}

bool TextFragmentCreator::test(Document& document) {
  constexpr int kTopLevel = 10;
  constexpr int kShownLevel = 5;
  for (const std::vector<Cut>& levels : extractTextFragments(document, kTopLevel)) {
    if (levels.empty()) continue;
    for (const Groups<int>& fragments : levels[kShownLevel]) {
      for (std::size_t number = 0; number < fragments.size(); ++number) {
        addAsFields(document, fragments[number], number);
      }
    }
  }
  return true;
}

}  // namespace tavex::vel::document
