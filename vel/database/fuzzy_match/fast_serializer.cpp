/*
 * Converts a finished automaton to 32-bit words and back. Both directions keep the same order:
 * header, nodes with their edges, then letter sets. On reading, one WordReader must serve the
 * whole stream, because it buffers ahead and a second reader would start too late. Indices are
 * checked as records arrive, the shape of the graph once all nodes are there. The result is built
 * in a local object and moved to the caller in the last step.
 */
#include "vel/database/fuzzy_match/fast_serializer.h"

#include <algorithm>
#include <bit>
#include <cstring>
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
constexpr char kEndOfStream[] =
    "FastSerializer: Reached end of stream before deserialization was done.";

void require(bool condition, const char* failure) {
  if (!condition) throw std::runtime_error(failure);
}

// Copies the bytes of the record as they lie in memory, so a Record must consist of whole 32-bit
// words without padding. A failed write only marks the stream; serialize checks that mark once at
// the end.
template <typename Record>
void write(std::ostream& out, const Record& record) {
  out.write(reinterpret_cast<const char*>(&record), sizeof record);
}

// Hands out the words of a stream from one buffer, which it refills in large chunks.
class WordReader {
 public:
  // Refill puts a full chunk behind the words left over from the last one. Fewer words are left
  // than the request wants, so with the eight-word Future as the longest record at most 7 are
  // carried.
  explicit WordReader(std::istream& in) : in_(in), words_(kChunkWords + kCarriedWords) {}

  // The next record of the stream.
  template <typename Record>
  Record request() {
    static_assert(sizeof(Record) % sizeof(int32_t) == 0);
    Record record;
    std::memcpy(static_cast<void*>(&record), request(sizeof(Record) / sizeof(int32_t)),
                sizeof record);
    return record;
  }

 private:
  static constexpr size_t kChunkWords = 32768;
  static constexpr size_t kCarriedWords = 10;  // More than the longest record has.

  // The next `count` words, valid until the next request.
  const int32_t* request(size_t count) {
    // With 3 words left and a five-word node record wanted, refill moves the 3 to the front and
    // reads the next chunk behind them.
    if (readPosition_ + count > wordCount_) refill(count);
    const int32_t* words = words_.data() + readPosition_;
    readPosition_ += count;
    return words;
  }

  void refill(size_t count) {
    // If an earlier read met the end, its last words are already in the buffer, so a request for
    // more means that the stream is too short.
    require(!in_.eof(), kEndOfStream);
    const size_t carried = wordCount_ - readPosition_;
    std::copy_n(words_.begin() + static_cast<std::ptrdiff_t>(readPosition_), carried,
                words_.begin());
    readPosition_ = 0;
    wordCount_ = carried;
    in_.read(reinterpret_cast<char*>(words_.data() + carried), kChunkWords * sizeof(int32_t));
    // Only whole words count: a last read of 22 bytes adds 5 words and leaves out the 2 odd bytes.
    wordCount_ += static_cast<size_t>(in_.gcount()) / sizeof(int32_t);
    // The last chunk is usually short, which sets both eof and fail and is no error. Fail without
    // eof is one, for example when the file could not be opened.
    require(!in_.bad() && !(in_.fail() && !in_.eof()), kCannotRead);
    require(wordCount_ >= count, kEndOfStream);
  }

  std::istream& in_;
  std::vector<int32_t> words_;
  size_t readPosition_ = 0;
  size_t wordCount_ = 0;
};

void serializeEdge(std::ostream& out, const FastEdge& edge) {
  write(out, EdgeRecord{edge.label, edge.target});
}

void serializeFuture(std::ostream& out, const Future& letters) { write(out, letters); }

// A node record, followed by the records of its edges.
void serializeNode(std::ostream& out, const FastGraph& graph, NodeNumber number) {
  const FastNode& node = graph.nodes[number];
  write(out, NodeRecord{number, node.isFinal, node.nearFuture, node.farFuture,
                        static_cast<int32_t>(node.edgeCount)});
  for (const FastEdge& edge : graph.edgesOf(number)) serializeEdge(out, edge);
}

FastEdge deserializeEdge(WordReader& in, const Header& header) {
  const auto edge = in.request<EdgeRecord>();
  // The target may be a node whose record comes later, so it can only be compared with the count
  // in the header.
  require(edge.target < header.nodeCount, kBadNodeNumber);
  require(edge.target != kRoot, "Inconsistent model: Edge leads to the root.");
  return {static_cast<uint8_t>(edge.label), edge.target};
}

Future deserializeFuture(WordReader& in) { return in.request<Future>(); }

// Reads one node and appends its edges to `edges`.
std::pair<NodeNumber, FastNode> deserializeNode(WordReader& in, const Header& header,
                                                std::vector<FastEdge>& edges) {
  const auto record = in.request<NodeRecord>();
  require(record.number < header.nodeCount, kBadNodeNumber);
  // The sets follow the nodes in the stream, so the indices are held against the promised count.
  // Deserialize later reads exactly that many sets or throws.
  require(record.nearFuture < header.setCount && record.farFuture < header.setCount,
          "Inconsistent model: Set index greater than number of sets.");

  // The edges of a node are one unbroken run in `edges`. Its start has to be taken before the loop
  // appends to them.
  FastNode node{.isFinal = record.isFinal > 0,
                .firstEdge = static_cast<uint32_t>(edges.size()),
                .nearFuture = record.nearFuture,
                .farFuture = record.farFuture};
  // std::cmp_less compares by value whatever the signs, so a stored count of -1 gives a node
  // without edges instead of a huge number of them.
  for (; std::cmp_less(node.edgeCount, record.edgeCount); ++node.edgeCount) {
    const FastEdge edge = deserializeEdge(in, header);
    // The order is strict, so no label occurs twice under one node. The first edge is exempt,
    // since edges.back() would then belong to another node or not exist.
    require(node.edgeCount == 0 || edges.back().label < edge.label,
            "Inconsistent model: Edges not sorted.");
    edges.push_back(edge);
  }
  return {record.number, node};
}

FastGraph deserializeGraph(WordReader& in, const Header& header) {
  require(header.nodeCount > 0, "Inconsistent model: No root node.");

  // Memory grows with the records that are really there, not with the counts of the header.
  FastGraph graph;
  // Records may come in any order of numbers, so they wait here with their number until all have
  // been read.
  std::vector<std::pair<NodeNumber, FastNode>> numberedNodes;
  while (numberedNodes.size() < header.nodeCount) {
    numberedNodes.push_back(deserializeNode(in, header, graph.edges));
  }
  require(graph.edges.size() == header.edgeCount, "Inconsistent model: Wrong number of edges.");

  graph.nodes.resize(header.nodeCount);
  std::vector<bool> isTaken(header.nodeCount);
  for (const auto& [number, node] : numberedNodes) {
    // There are as many records as slots and each number is below the count, so without repeats
    // every slot gets filled.
    require(!isTaken[number], "Inconsistent model: Node ID used twice.");
    isTaken[number] = true;
    graph.nodes[number] = node;
  }

  const std::vector<NodeNumber> order = graph.topologicalOrder(kRoot);
  // An order shorter than the node count means that some node could not be placed. This has to
  // come before longestPath, which works on that order.
  require(order.size() == header.nodeCount, "Inconsistent model: Cycle or unreachable node.");
  // The stored depth may be larger than the longest path but must stay below the node count: with
  // 5 nodes, 4 is the greatest depth accepted.
  require(graph.longestPath(order) <= header.depth && header.depth < header.nodeCount,
          "Inconsistent model: Wrong depth.");
  return graph;
}

}  // namespace

// If the file cannot be opened, the stream starts out failed, the writes do nothing and the final
// check throws.
void FastSerializer::serialize(const std::string& path, const Fast& fast) {
  std::ofstream out(path, std::ios::binary);
  serialize(out, fast);
}

void FastSerializer::serialize(std::ostream& out, const Fast& fast) {
  // An automaton without a root is refused here, as the reader refuses a node count of 0.
  require(kRoot < fast.nNodes(), kBadNodeNumber);
  write(out,
        Header{static_cast<uint32_t>(fast.nNodes()), static_cast<uint32_t>(fast.nEdges()),
               static_cast<uint32_t>(fast.futures_.size()), static_cast<uint32_t>(fast.depth())});
  for (NodeNumber node : fast.graph_.breadthFirstOrder(kRoot))
    serializeNode(out, fast.graph_, node);
  for (const Future& letters : fast.futures_) serializeFuture(out, letters);
  // A stream keeps its failure state, so one check after the flush covers all writes before it.
  require(out.flush().good(), kCannotWrite);
}

void FastSerializer::deserialize(const std::string& path, Fast& fast) {
  std::ifstream in(path, std::ios::binary);
  deserialize(in, fast);
}

void FastSerializer::deserialize(std::istream& stream, Fast& fast) {
  WordReader in(stream);
  const auto header = in.request<Header>();
  Fast stored;
  stored.graph_ = deserializeGraph(in, header);
  stored.maxDepth_ = header.depth;
  // The sets are added one by one, so a header that promises too many ends in an end-of-stream
  // error and not in one large allocation.
  while (stored.futures_.size() < header.setCount) {
    stored.futures_.push_back(deserializeFuture(in));
  }
  fast = std::move(stored);
}

}  // namespace tavex::vel::database::fuzzy_match
