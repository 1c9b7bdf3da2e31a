/*
 * Builds the automaton in one pass, keeping only the path of the last word changeable. As the
 * input is sorted, nodes below the prefix shared with the next word can gain no more edges, so
 * they move into the graph, where an equal node replaces them if there is one. The register stores
 * node numbers and reads the nodes through a pointer to graph_, so registered nodes must not
 * change.
 */
#include "vel/database/fuzzy_match/fast_builder.h"

#include <algorithm>
#include <stdexcept>

namespace tavex::vel::database::fuzzy_match {

size_t FastBuilder::FastNodeHash::operator()(NodeNumber node) const {
  constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
  uint64_t hash = graph->nodes[node].isFinal;
  for (const FastEdge& edge : graph->edgesOf(node)) {
    hash = (hash + (uint64_t{edge.target} << 8 | edge.label)) * kGoldenRatio;
    // Multiplying carries bits only upwards, so this brings the high ones back into the low half.
    hash ^= hash >> 32;
  }
  return static_cast<size_t>(hash);
}

bool FastBuilder::FastNodeEqual::operator()(NodeNumber a, NodeNumber b) const {
  return graph->nodes[a].isFinal == graph->nodes[b].isFinal &&
         std::ranges::equal(graph->edgesOf(a), graph->edgesOf(b));
}

void FastBuilder::insert(std::string_view word) {
  if (word == lastWord_) return;
  if (word < lastWord_) throw std::runtime_error("Input not sorted.");

  // For "CAT" after "CAR" this is 2: the node behind R is moved out, then T becomes a second edge
  // of the node for "CA".
  const size_t sharedLength = std::ranges::mismatch(word, lastWord_).in1 - word.begin();
  minimize(sharedLength);
  if (path_.size() <= word.size()) path_.resize(word.size() + 1);
  for (size_t i = sharedLength; i < word.size(); ++i) {
    path_[i].edges.push_back({.label = static_cast<uint8_t>(word[i])});
  }
  path_[word.size()].isFinal = true;
  lastWord_ = word;
}

FastGraph FastBuilder::finish() {
  minimize(0);
  // Nothing leads to the root, so it skips the register. The topological order puts it first,
  // which makes it number 0.
  const NodeNumber root = graph_.addNode(path_.front().isFinal, path_.front().edges);
  return graph_.renumbered(graph_.topologicalOrder(root));
}

void FastBuilder::minimize(size_t keep) {
  // Deepest first: a node can be compared only once its targets are representatives.
  for (size_t length = lastWord_.size(); length > keep; --length) {
    PendingNode& child = path_[length];
    path_[length - 1].edges.back().target = representativeOf(child);
    child.isFinal = false;
    child.edges.clear();
  }
}

NodeNumber FastBuilder::representativeOf(const PendingNode& pending) {
  // The register compares nodes by number, so the candidate has to be in the graph first. With
  // "cat" and "hat", the three nodes below h turn out equal to those below c, and both edges lead
  // to one node.
  const auto [entry, isNew] = nodeRegister_.insert(graph_.addNode(pending.isFinal, pending.edges));
  if (!isNew) {
    // The candidate is last in both arrays, so cutting the ends removes it. Its firstEdge is
    // needed here, hence the edges go before the node.
    graph_.edges.resize(graph_.nodes.back().firstEdge);
    graph_.nodes.pop_back();
  }
  return *entry;
}

}  // namespace tavex::vel::database::fuzzy_match
