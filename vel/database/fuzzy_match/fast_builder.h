// Builds the minimal automaton of a sorted word list, merging equal endings as the words arrive.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "vel/database/fuzzy_match/fast_graph.h"

namespace tavex::vel::database::fuzzy_match {

class FastBuilder {
 public:
  FastBuilder() = default;
  FastBuilder(const FastBuilder&) = delete;
  FastBuilder& operator=(const FastBuilder&) = delete;

  // Ignores a repeat of the previous word; throws, changing nothing, if `word` sorts before it.
  void insert(std::string_view word);

  // The finished graph, numbered in topological order.
  FastGraph finish();

 private:
  // A node on the path of the last word. Its last edge has no target until its child is minimised.
  struct PendingNode {
    bool isFinal = false;
    std::vector<FastEdge> edges;
  };

  // Targets are unique already, so nodes with equal flags and edges accept the same endings.
  struct FastNodeHash {
    const FastGraph* graph;
    size_t operator()(NodeNumber node) const;
  };
  struct FastNodeEqual {
    const FastGraph* graph;
    bool operator()(NodeNumber a, NodeNumber b) const;
  };

  // Moves the nodes below the first `keep` letters of the last word into the graph.
  void minimize(size_t keep);

  // The graph's node that is equivalent to `pending`, added if there is none.
  NodeNumber representativeOf(const PendingNode& pending);

  FastGraph graph_;
  std::string lastWord_;
  // Entry i is reached by the first i letters of the last word. Later entries are spare.
  std::vector<PendingNode> path_{1};
  std::unordered_set<NodeNumber, FastNodeHash, FastNodeEqual> nodeRegister_{
      0, FastNodeHash{&graph_}, FastNodeEqual{&graph_}};
};

}  // namespace tavex::vel::database::fuzzy_match
