// The depth-first look-ups: one row of the edit-distance table per letter of the current path.

#include <algorithm>
#include <numeric>
#include <utility>

#include "vel/database/fuzzy_match/fast.h"

namespace tavex::vel::database::fuzzy_match {
namespace {

// Keeps the best results without letting a generous error limit fill the memory.
class BestResults {
 public:
  explicit BestResults(int maxResults)
      : limit_(maxResults < 0 ? kNoLimit : static_cast<size_t>(maxResults)) {}

  void add(MatchResult result) {
    results_.push_back(std::move(result));
    if (results_.size() > kSmallCollection && results_.size() / 2 > limit_) cut();
  }

  std::vector<MatchResult> take() {
    cut();
    std::ranges::sort(results_, MatchResult::SortByErrors);
    return std::move(results_);
  }

 private:
  static constexpr size_t kNoLimit = SIZE_MAX;
  static constexpr size_t kSmallCollection = 200;

  void cut() {
    if (results_.size() <= limit_) return;
    std::ranges::nth_element(results_, results_.begin() + limit_, MatchResult::SortByErrors);
    results_.resize(limit_);
  }

  size_t limit_;
  std::vector<MatchResult> results_;
};

// A table of one row per letter of the path, plus row 0, and one column more than the query has
// letters. It grows as the walk gets deeper.
template <typename Cell>
class Rows {
 public:
  explicit Rows(size_t queryLength) : width_(queryLength + 1), cells_(width_) {}

  void extendTo(size_t depth) {
    if (cells_.size() <= depth * width_) cells_.resize((depth + 1) * width_);
  }
  Cell* operator[](size_t depth) { return cells_.data() + depth * width_; }

 private:
  size_t width_;
  std::vector<Cell> cells_;
};

// Aligns the whole query with the whole path.
class WholeWordAligner {
 public:
  WholeWordAligner(std::string_view query, int maxErrors)
      : query_(query), length_(static_cast<int>(query.size())), maxErrors_(maxErrors) {
    std::iota(costs_[0], costs_[0] + length_ + 1, 0);
    findViableLetters(0, 0);
  }

  // Most edges end here, without a row of their own.
  bool admits(int depth, char letter) const { return viableLetters_[depth - 1].contains(letter); }

  // Fills the row of the path's letter number `depth`. False when no word below can match.
  bool advance(int depth, char letter) {
    // A cell further than maxErrors from the diagonal is over the limit whatever the letters.
    if (depth - length_ > maxErrors_) return false;
    const int first = std::max(1, depth - maxErrors_);
    const int last = length_ - depth > maxErrors_ ? depth + maxErrors_ : length_;

    costs_.extendTo(depth);
    const int* above = costs_[depth - 1];
    int* row = costs_[depth];
    // The cells on either side of the band hold a cost that is exact or over the limit.
    int best = row[first - 1] = depth;
    if (last < length_) row[last + 1] = length_;
    for (int j = first, cost = depth; j <= last; ++j) {
      cost = std::min(above[j - 1] + (query_[j - 1] != letter), std::min(above[j], cost) + 1);
      row[j] = cost;
      best = std::min(best, cost);
    }
    if (best > maxErrors_) return false;
    findViableLetters(depth, best);
    return true;
  }

  void report(std::string_view word, BestResults& results) {
    const int depth = static_cast<int>(word.size());
    if (length_ - depth > maxErrors_) return;
    const int errors = costs_[depth][length_];
    if (errors <= maxErrors_) results.add({errors, std::string(word), 0, depth});
  }

 private:
  // Once all edits are spent, the path can go on only with the query's next letter after one of the
  // alignments that are still within the limit.
  void findViableLetters(int depth, int best) {
    viableLetters_.resize(depth);
    Future& letters = viableLetters_.emplace_back();
    if (best < maxErrors_) {
      letters.words.fill(~0u);
      return;
    }
    for (int j = std::max(0, depth - maxErrors_); j < length_ && j - depth <= maxErrors_; ++j) {
      if (costs_[depth][j] == maxErrors_) letters.set(query_[j]);
    }
  }

  std::string_view query_;
  int length_;
  int maxErrors_;
  Rows<int> costs_{query_.size()};
  std::vector<Future> viableLetters_;  // By depth: the letters that may come next.
};

// Aligns the whole query with any part of the path: letters before and after it are free.
class SubstringAligner {
 public:
  SubstringAligner(std::string_view query, int maxErrors) : query_(query), maxErrors_(maxErrors) {
    for (size_t j = 0; j <= query.size(); ++j) cells_[0][j].cost = static_cast<int>(j);
  }

  bool admits(int, char) const { return true; }

  bool advance(int depth, char letter) {
    cells_.extendTo(depth);
    const Cell* above = cells_[depth - 1];
    Cell* row = cells_[depth];
    for (size_t j = 1; j <= query_.size(); ++j) {
      row[j] = std::min({Cell{above[j].cost + (j < query_.size()), Step::kWordLetter},
                         Cell{row[j - 1].cost + 1, Step::kQueryLetter},
                         Cell{above[j - 1].cost + (query_[j - 1] != letter), Step::kBoth}},
                        [](Cell a, Cell b) { return a.cost < b.cost; });
    }
    return true;
  }

  void report(std::string_view word, BestResults& results) {
    int depth = static_cast<int>(word.size());
    const int errors = cells_[depth][query_.size()].cost;
    if (errors > maxErrors_) return;

    // Traces the alignment back to find the letters of the word that it covers.
    MatchResult result{errors, std::string(word), -1, depth};
    for (size_t column = query_.size(); depth > 0 && column > 0;) {
      const Step step = cells_[depth][column].step;
      if (step != Step::kQueryLetter) --depth;
      if (step != Step::kWordLetter) {
        --column;
        result.begin = step == Step::kBoth ? depth : depth - 1;
      } else if (result.begin < 0) {
        result.end = depth;
      }
    }
    results.add(std::move(result));
  }

 private:
  // What the best alignment up to a cell consumed last. Ties go to the earlier kind.
  enum class Step : uint8_t { kWordLetter, kQueryLetter, kBoth };
  struct Cell {
    int cost = 0;
    Step step = Step::kWordLetter;
  };

  std::string_view query_;
  int maxErrors_;
  Rows<Cell> cells_{query_.size()};
};

// Offers `aligner` every path that it does not cut off. The stack is our own, because a stored
// dictionary decides how deep it gets.
template <typename Aligner>
std::vector<MatchResult> walk(const FastGraph& graph, Aligner aligner, int maxResults) {
  BestResults results(maxResults);
  std::string path;
  std::vector<std::span<const FastEdge>> untriedAbove;
  std::span<const FastEdge> untried = graph.edgesOf(kRoot);
  while (!untried.empty() || !untriedAbove.empty()) {
    if (untried.empty()) {
      untried = untriedAbove.back();
      untriedAbove.pop_back();
      path.pop_back();
      continue;
    }
    const FastEdge edge = untried.front();
    untried = untried.subspan(1);
    const char letter = static_cast<char>(edge.label);
    const int depth = static_cast<int>(path.size()) + 1;
    if (!aligner.admits(depth, letter) || !aligner.advance(depth, letter)) continue;

    path.push_back(letter);
    if (graph.nodes[edge.target].isFinal) aligner.report(path, results);
    untriedAbove.push_back(untried);
    untried = graph.edgesOf(edge.target);
  }
  return results.take();
}

}  // namespace

bool MatchResult::SortByErrors(const MatchResult& a, const MatchResult& b) {
  if (a.errors != b.errors) return a.errors < b.errors;
  if (a.word.size() != b.word.size()) return a.word.size() < b.word.size();
  return a.word < b.word;
}

std::vector<MatchResult> Fast::match(std::string_view word, int maxErrors, int maxResults) const {
  if (nNodes() == 0 || maxErrors < 0) return {};
  return walk(graph_, WholeWordAligner(word, maxErrors), maxResults);
}

std::vector<MatchResult> Fast::matchSubstring(std::string_view word, int maxErrors,
                                              int maxResults) const {
  if (nNodes() == 0 || maxErrors < 0) return {};
  return walk(graph_, SubstringAligner(word, maxErrors), maxResults);
}

}  // namespace tavex::vel::database::fuzzy_match
