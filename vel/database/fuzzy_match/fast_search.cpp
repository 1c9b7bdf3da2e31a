// The best-first look-up: partial matches are extended in order of the edits they have spent, and
// dropped once the letters below their node cannot supply the rest of the query.

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "vel/database/fuzzy_match/fast.h"

namespace tavex::vel::database::fuzzy_match {
namespace {

// A partial match. Its errors are those of the queue that holds it.
struct Token {
  bool operator<(const Token& other) const {
    return std::tie(estimate, queryPosition, prefix) <
           std::tie(other.estimate, other.queryPosition, other.prefix);
  }

  NodeNumber node = kRoot;
  int estimate = 0;  // Of the edits still needed.
  std::string prefix;
  size_t queryPosition = 0;
};

class BestFirstSearch {
 public:
  BestFirstSearch(const FastGraph& graph, std::span<const Future> futures, std::string_view query,
                  int maxErrors)
      : graph_(graph), futures_(futures), query_(query), maxErrors_(maxErrors) {
    for (size_t position = query.size(); position-- > 0;) {
      for (char letter : query.substr(position, 2)) nearLetters_[position].set(letter);
      farLetters_[position] = farLetters_[position + 1];
      farLetters_[position].set(query[position]);
    }
  }

  // Stops at `maxResults` results; 0 is never reached.
  std::vector<MatchResult> run(size_t maxResults) {
    std::vector<MatchResult> results;
    std::unordered_set<std::string> reported;
    for (costlier_ = {{.estimate = estimate(kRoot, 0)}}; !costlier_.empty(); ++errors_) {
      heap_ = std::exchange(costlier_, {});
      std::make_heap(heap_.begin(), heap_.end());
      while (!heap_.empty()) {
        const Token token = takeGreatest();
        if (isComplete(token) && reported.insert(token.prefix).second) {
          results.push_back({errors_, token.prefix, 0, static_cast<int>(token.prefix.size())});
          if (results.size() == maxResults) return results;
        }
        expand(token);
      }
    }
    return results;
  }

 private:
  int estimate(NodeNumber number, size_t position) const {
    const FastNode& node = graph_.nodes[number];
    return std::max(futures_[node.nearFuture].minErrors(nearLetters_[position]),
                    futures_[node.farFuture].minErrors(farLetters_[position]));
  }

  bool isComplete(const Token& token) const {
    return graph_.nodes[token.node].isFinal && token.queryPosition == query_.size();
  }

  Token takeGreatest() {
    std::pop_heap(heap_.begin(), heap_.end());
    Token token = std::move(heap_.back());
    heap_.pop_back();
    return token;
  }

  void expand(const Token& token) {
    const int slack = maxErrors_ - errors_;
    const bool mayEdit = slack > 0;
    const size_t position = token.queryPosition;
    const bool hasLetter = position < query_.size();

    for (const FastEdge& edge : graph_.edgesOf(token.node)) {
      const char label = static_cast<char>(edge.label);
      const bool isMatch = hasLetter && label == query_[position];
      if (isMatch || (hasLetter && mayEdit)) {  // A match or a substitution.
        if (const int needed = estimate(edge.target, position + 1); needed <= slack) {
          (isMatch ? heap_ : costlier_)
              .push_back({edge.target, needed, token.prefix + label, position + 1});
          if (isMatch) std::push_heap(heap_.begin(), heap_.end());
        }
      }
      if (mayEdit && estimate(edge.target, position) <= slack) {  // An inserted letter.
        costlier_.push_back({edge.target, token.estimate, token.prefix + label, position});
      }
    }
    if (hasLetter && mayEdit) {  // A deleted letter.
      if (const int needed = estimate(token.node, position + 1); needed <= slack) {
        costlier_.push_back({token.node, needed, token.prefix, position + 1});
      }
    }
  }

  const FastGraph& graph_;
  std::span<const Future> futures_;
  std::string_view query_;
  int maxErrors_;
  // By query position: the next two letters, and all that remain.
  std::vector<Future> nearLetters_ = std::vector<Future>(query_.size() + 1);
  std::vector<Future> farLetters_ = nearLetters_;

  int errors_ = 0;
  std::vector<Token> heap_;      // The tokens with `errors_` edits.
  std::vector<Token> costlier_;  // Those with one more, in no order yet.
};

}  // namespace

std::vector<MatchResult> Fast::search(std::string_view word, int maxErrors, int maxResults) const {
  if (maxResults < 0) throw std::length_error("Fast::search: negative number of results");
  if (nNodes() == 0 || maxErrors < 0) return {};
  return BestFirstSearch(graph_, futures_, word, maxErrors).run(maxResults);
}

}  // namespace tavex::vel::database::fuzzy_match
