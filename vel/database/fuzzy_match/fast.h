// A dictionary of byte strings, kept as a minimal acyclic automaton, with approximate look-ups.
#pragma once

#include <cstddef>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vel/database/fuzzy_match/fast_builder.h"
#include "vel/database/fuzzy_match/fast_graph.h"
#include "vel/database/fuzzy_match/future.h"

namespace tavex::vel::database::fuzzy_match {

struct MatchResult {
  // Fewer errors first, then the shorter word, then byte order.
  static bool SortByErrors(const MatchResult& a, const MatchResult& b);

  bool operator==(const MatchResult&) const = default;

  int errors = 0;
  std::string word;
  // The part of `word` that matched is [begin, end).
  int begin = 0;
  int end = 0;
};

// Build it once: `insert` sorted words and `finish`, or `load`, or read it with FastSerializer. It
// is read-only afterwards. Callers pass UTF-8, but order, lengths and edits all count bytes.
class Fast {
 public:
  // The `maxResults` of `match` and `matchSubstring` that keeps every result, as any negative does.
  static constexpr int kAllResults = -1;

  // Throws std::runtime_error, changing nothing, if `word` sorts before the previous word.
  void insert(std::string_view word);
  void finish();

  // Builds from a sorted list of one word per line. Throws if the file cannot be opened.
  void load(const std::string& path);
  void load(std::istream& in);

  // All 0 until the dictionary is built; then there is at least the root.
  size_t nNodes() const { return graph_.nodes.size(); }
  size_t nEdges() const { return graph_.edges.size(); }
  size_t depth() const { return maxDepth_; }  // The length of the longest word.

  bool contains(std::string_view word) const;

  // Lists the nodes, numbered from 1 breadth first, each followed by its edges.
  void print(std::ostream& out = std::cout) const;

  // The words within `maxErrors` edits of `word`, best first.
  std::vector<MatchResult> match(std::string_view word, int maxErrors, int maxResults) const;

  // The words of which some part is within `maxErrors` edits of `word`, best first. It has to
  // visit every word.
  std::vector<MatchResult> matchSubstring(std::string_view word, int maxErrors,
                                          int maxResults) const;

  // The words of `match` by a best-first walk that stops after `maxResults` (0: never; negative:
  // std::length_error). They come by ascending errors, otherwise in the order found.
  std::vector<MatchResult> search(std::string_view word, int maxErrors, int maxResults) const;

 private:
  friend class FastSerializer;

  // Gives each node its two letter sets.
  void calculateHeuristic();

  std::unique_ptr<FastBuilder> builder_;  // Only between the first `insert` and `finish`.
  FastGraph graph_;
  size_t maxDepth_ = 0;
  std::vector<Future> futures_;  // Each distinct set once.
};

}  // namespace tavex::vel::database::fuzzy_match
