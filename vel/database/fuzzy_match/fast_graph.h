// The nodes and edges of a dictionary automaton, in two flat arrays.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tavex::vel::database::fuzzy_match {

// A node's position in its graph.
using NodeNumber = uint32_t;

// The root of a finished automaton.
inline constexpr NodeNumber kRoot = 0;

struct FastEdge {
  uint8_t label = 0;
  NodeNumber target = 0;

  bool operator==(const FastEdge&) const = default;
};

struct FastNode {
  bool isFinal = false;  // A word ends here.
  uint32_t firstEdge = 0;
  uint32_t edgeCount = 0;
  // Positions in the automaton's table of letter sets: the next two letters of any continuation,
  // and all of its letters.
  uint32_t nearFuture = 0;
  uint32_t farFuture = 0;
};

struct FastGraph {
  // The edges that leave `node`, by ascending label.
  std::span<const FastEdge> edgesOf(NodeNumber node) const {
    return {edges.data() + nodes[node].firstEdge, nodes[node].edgeCount};
  }

  NodeNumber addNode(bool isFinal, std::span<const FastEdge> outgoing);

  // The nodes below `root` in the order in which a breadth-first walk reaches them.
  std::vector<NodeNumber> breadthFirstOrder(NodeNumber root) const;

  // The nodes below `root`, each after all that lead to it. The list comes out short when the
  // graph has a cycle or a node that `root` does not reach. No edge may lead to `root`.
  std::vector<NodeNumber> topologicalOrder(NodeNumber root) const;

  // The number of edges on the longest path, given the topological order.
  uint32_t longestPath(std::span<const NodeNumber> order) const;

  // The same graph with each node numbered by its position in `order`.
  FastGraph renumbered(std::span<const NodeNumber> order) const;

  std::vector<FastNode> nodes;
  std::vector<FastEdge> edges;
};

}  // namespace tavex::vel::database::fuzzy_match
