/*
 * Stores a graph by appending nodes and their edges, and computes the node orders by which it can
 * be measured and renumbered. Both order functions use their growing result as the queue of nodes
 * still to visit. The topological order feeds longestPath, and either order can feed renumbered,
 * which builds a new graph and leaves this one alone.
 */
#include "vel/database/fuzzy_match/fast_graph.h"

#include <algorithm>

namespace tavex::vel::database::fuzzy_match {

NodeNumber FastGraph::addNode(bool isFinal, std::span<const FastEdge> outgoing) {
  nodes.push_back({.isFinal = isFinal,
                   .firstEdge = static_cast<uint32_t>(edges.size()),
                   .edgeCount = static_cast<uint32_t>(outgoing.size())});
  // The edges of a node form one unbroken run, so they must all be given at once. The span must
  // not point into this graph's own edges, which may be reallocated here.
  edges.insert(edges.end(), outgoing.begin(), outgoing.end());
  return static_cast<NodeNumber>(nodes.size() - 1);
}

std::vector<NodeNumber> FastGraph::breadthFirstOrder(NodeNumber root) const {
  std::vector<bool> reached(nodes.size());
  reached[root] = true;
  std::vector<NodeNumber> order = {root};
  for (size_t next = 0; next < order.size(); ++next) {
    for (const FastEdge& edge : edgesOf(order[next])) {
      if (reached[edge.target]) continue;
      // Marked when queued, not when visited, so a node with several edges into it is listed once.
      reached[edge.target] = true;
      order.push_back(edge.target);
    }
  }
  return order;
}

std::vector<NodeNumber> FastGraph::topologicalOrder(NodeNumber root) const {
  std::vector<uint32_t> unvisitedEdgesInto(nodes.size());
  for (const FastEdge& edge : edges) ++unvisitedEdgesInto[edge.target];

  std::vector<NodeNumber> order = {root};
  for (size_t next = 0; next < order.size(); ++next) {
    for (const FastEdge& edge : edgesOf(order[next])) {
      // A node is listed when its last incoming edge is used up. For the words "a" and "ba" the
      // shared end node has two, so it comes after the node for "b", though the root leads to it
      // directly.
      if (--unvisitedEdgesInto[edge.target] == 0) order.push_back(edge.target);
    }
  }
  return order;
}

uint32_t FastGraph::longestPath(std::span<const NodeNumber> order) const {
  std::vector<uint32_t> level(nodes.size());
  for (NodeNumber node : order) {
    for (const FastEdge& edge : edgesOf(node)) {
      // The order ensures that level[node] is final before it is passed on. For "a" and "ba" the
      // end node rises from 1 to 2.
      level[edge.target] = std::max(level[edge.target], level[node] + 1);
    }
  }
  return std::ranges::max(level);
}

FastGraph FastGraph::renumbered(std::span<const NodeNumber> order) const {
  FastGraph result;
  result.nodes.reserve(nodes.size());
  result.edges.reserve(edges.size());
  std::vector<NodeNumber> newNumber(nodes.size());
  for (NodeNumber node : order) {
    newNumber[node] = result.addNode(nodes[node].isFinal, edgesOf(node));
  }
  // A target may be numbered after its source, so targets are translated once all numbers are
  // known. The order has to include each target, or its edges would point to node 0.
  for (FastEdge& edge : result.edges) edge.target = newNumber[edge.target];
  return result;
}

}  // namespace tavex::vel::database::fuzzy_match
