/*
 * Builds the automaton from sorted words, derives letter sets for its nodes and answers exact
 * look-ups by following one edge per byte from the root. Inserted words go to a temporary builder,
 * and finish swaps its graph in, so nothing can be found before that call. The nodes refer to the
 * letter sets by position, so graph and sets have to be renewed together.
 */
#include "vel/database/fuzzy_match/fast.h"

#include <algorithm>
#include <boost/container_hash/hash.hpp>
#include <fstream>
#include <stdexcept>
#include <unordered_map>

namespace tavex::vel::database::fuzzy_match {

void Fast::insert(std::string_view word) {
  // An insert after finish starts from an empty builder, so the next finish replaces the
  // dictionary instead of extending it.
  if (!builder_) builder_ = std::make_unique<FastBuilder>();
  builder_->insert(word);
}

void Fast::finish() {
  // Without any words an empty builder still supplies a root, which the steps below need.
  graph_ = builder_ ? builder_->finish() : FastBuilder().finish();
  builder_.reset();
  maxDepth_ = graph_.longestPath(graph_.topologicalOrder(kRoot));
  calculateHeuristic();
}

// For the single word "cab" the root's near set is {c, a} and its far set {c, a, b}. Nodes with
// equal sets share one position in futures_.
void Fast::calculateHeuristic() {
  futures_.clear();
  const auto hash = [](const Future& letters) { return boost::hash_value(letters.words); };
  std::unordered_map<Future, uint32_t, decltype(hash)> positions;
  const auto positionOf = [&](const Future& letters) {
    // The size is taken before the set is appended, so it is the position that a new set will get.
    const auto [entry, isNew] = positions.try_emplace(letters, futures_.size());
    if (isNew) futures_.push_back(letters);
    return entry->second;
  };

  for (NodeNumber node = 0; node < nNodes(); ++node) {
    Future letters;
    for (const FastEdge& edge : graph_.edgesOf(node)) {
      letters.set(edge.label);
      for (const FastEdge& next : graph_.edgesOf(edge.target)) letters.set(next.label);
    }
    graph_.nodes[node].nearFuture = positionOf(letters);
  }

  // The numbering is topological, so going backwards meets every target before its sources.
  for (auto node = static_cast<NodeNumber>(nNodes()); node-- > 0;) {
    Future letters;
    for (const FastEdge& edge : graph_.edgesOf(node)) {
      letters.set(edge.label);
      letters.join(futures_[graph_.nodes[edge.target].farFuture]);
    }
    graph_.nodes[node].farFuture = positionOf(letters);
  }
}

void Fast::load(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("Can't open the word list " + path + ".");
  load(in);
}

void Fast::load(std::istream& in) {
  for (std::string line; std::getline(in, line);) {
    // Without this, a list with CRLF line ends would store the carriage return as the last letter
    // of its words.
    if (line.ends_with('\r')) line.pop_back();
    insert(line);
  }
  // Tests bad rather than fail, because reaching the end of the input sets the fail bit too.
  if (in.bad()) throw std::runtime_error("Can't read the word list.");
  finish();
}

bool Fast::contains(std::string_view word) const {
  if (nNodes() == 0) return false;
  NodeNumber node = kRoot;
  // Labels are unsigned, so a byte such as 0xC3 has to be compared as 195, not as a negative char.
  for (const uint8_t letter : word) {
    const auto edges = graph_.edgesOf(node);
    const auto edge = std::ranges::lower_bound(edges, letter, {}, &FastEdge::label);
    if (edge == edges.end() || edge->label != letter) return false;
    node = edge->target;
  }
  // Following all letters is not enough: with only "CART" stored, "CAR" ends at a node that is not
  // final.
  return graph_.nodes[node].isFinal;
}

void Fast::print(std::ostream& out) const {
  if (nNodes() == 0) return;
  // Renumbers a copy, because calculateHeuristic relies on the topological numbering of graph_.
  const FastGraph graph = graph_.renumbered(graph_.breadthFirstOrder(kRoot));
  for (NodeNumber node = 0; node < graph.nodes.size(); ++node) {
    out << std::to_string(node + 1) << (graph.nodes[node].isFinal ? "\tfinal\n" : "\t\n");
    for (const FastEdge& edge : graph.edgesOf(node)) {
      out << "  " << edge.label << '\t' << std::to_string(edge.target + 1) << '\n';
    }
  }
  out.flush();
}

}  // namespace tavex::vel::database::fuzzy_match
