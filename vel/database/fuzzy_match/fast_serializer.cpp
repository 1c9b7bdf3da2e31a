#include "vel/database/fuzzy_match/fast_serializer.h"

#include <bit>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace tavex::vel::database::fuzzy_match {
namespace {

static_assert(std::endian::native == std::endian::little, "Records are copied as they lie.");

struct Header {
  uint32_t nodeCount, edgeCount, setCount, depth;
};

struct NodeRecord {
  NodeNumber number;
  int32_t isFinal;  // Any value above 0.
  uint32_t nearFuture, farFuture;
  int32_t edgeCount;
};

struct EdgeRecord {
  uint32_t label;  // In the low byte.
  NodeNumber target;
};

constexpr char kCannotRead[] = "FastSerializer: Can't read from stream.";
constexpr char kCannotWrite[] = "FastSerializer: Can't write to stream.";
constexpr char kBadNodeNumber[] = "Inconsistent model: Node ID greater than number of nodes.";

void require(bool condition, const char* failure) {
  if (!condition) throw std::runtime_error(failure);
}

template <typename Record>
void write(std::ostream& out, const Record& record) {
  out.write(reinterpret_cast<const char*>(&record), sizeof record);
}

template <typename Record>
Record request(std::istream& in) {
  Record record;
  if (!in.read(reinterpret_cast<char*>(&record), sizeof record)) {
    require(in.eof() && !in.bad(), kCannotRead);
    throw std::runtime_error(
        "FastSerializer: Reached end of stream before deserialization was done.");
  }
  return record;
}

void serializeNode(std::ostream& out, const FastGraph& graph, NodeNumber number) {
  const FastNode& node = graph.nodes[number];
  write(out, NodeRecord{number, node.isFinal, node.nearFuture, node.farFuture,
                        static_cast<int32_t>(node.edgeCount)});
  for (const FastEdge& edge : graph.edgesOf(number))
    write(out, EdgeRecord{edge.label, edge.target});
}

// Reads one node and appends its edges to `edges`.
std::pair<NodeNumber, FastNode> deserializeNode(std::istream& in, const Header& header,
                                                std::vector<FastEdge>& edges) {
  const auto record = request<NodeRecord>(in);
  require(record.number < header.nodeCount, kBadNodeNumber);
  require(record.nearFuture < header.setCount && record.farFuture < header.setCount,
          "Inconsistent model: Set index greater than number of sets.");

  FastNode node{.isFinal = record.isFinal > 0,
                .firstEdge = static_cast<uint32_t>(edges.size()),
                .nearFuture = record.nearFuture,
                .farFuture = record.farFuture};
  for (; std::cmp_less(node.edgeCount, record.edgeCount); ++node.edgeCount) {
    const auto edge = request<EdgeRecord>(in);
    const auto label = static_cast<uint8_t>(edge.label);
    require(edge.target < header.nodeCount, kBadNodeNumber);
    require(edge.target != kRoot, "Inconsistent model: Edge leads to the root.");
    require(node.edgeCount == 0 || edges.back().label < label,
            "Inconsistent model: Edges not sorted.");
    edges.push_back({label, edge.target});
  }
  return {record.number, node};
}

FastGraph deserializeGraph(std::istream& in, const Header& header) {
  require(header.nodeCount > 0, "Inconsistent model: No root node.");

  // Memory grows with the records that are really there, not with the counts of the header.
  FastGraph graph;
  std::vector<std::pair<NodeNumber, FastNode>> numberedNodes;
  while (numberedNodes.size() < header.nodeCount) {
    numberedNodes.push_back(deserializeNode(in, header, graph.edges));
  }
  require(graph.edges.size() == header.edgeCount, "Inconsistent model: Wrong number of edges.");

  graph.nodes.resize(header.nodeCount);
  std::vector<bool> isTaken(header.nodeCount);
  for (const auto& [number, node] : numberedNodes) {
    require(!isTaken[number], "Inconsistent model: Node ID used twice.");
    isTaken[number] = true;
    graph.nodes[number] = node;
  }

  const std::vector<NodeNumber> order = graph.topologicalOrder(kRoot);
  require(order.size() == header.nodeCount, "Inconsistent model: Cycle or unreachable node.");
  require(graph.longestPath(order) <= header.depth && header.depth < header.nodeCount,
          "Inconsistent model: Wrong depth.");
  return graph;
}

}  // namespace

void FastSerializer::serialize(const std::string& path, const Fast& fast) {
  std::ofstream out(path, std::ios::binary);
  serialize(out, fast);
}

void FastSerializer::serialize(std::ostream& out, const Fast& fast) {
  require(kRoot < fast.nNodes(), kBadNodeNumber);
  write(out,
        Header{static_cast<uint32_t>(fast.nNodes()), static_cast<uint32_t>(fast.nEdges()),
               static_cast<uint32_t>(fast.futures_.size()), static_cast<uint32_t>(fast.depth())});
  for (NodeNumber node : fast.graph_.breadthFirstOrder(kRoot))
    serializeNode(out, fast.graph_, node);
  for (const Future& letters : fast.futures_) write(out, letters);
  require(out.flush().good(), kCannotWrite);
}

void FastSerializer::deserialize(const std::string& path, Fast& fast) {
  std::ifstream in(path, std::ios::binary);
  deserialize(in, fast);
}

void FastSerializer::deserialize(std::istream& in, Fast& fast) {
  const auto header = request<Header>(in);
  Fast stored;
  stored.graph_ = deserializeGraph(in, header);
  stored.maxDepth_ = header.depth;
  while (stored.futures_.size() < header.setCount) stored.futures_.push_back(request<Future>(in));
  fast = std::move(stored);
}

}  // namespace tavex::vel::database::fuzzy_match
