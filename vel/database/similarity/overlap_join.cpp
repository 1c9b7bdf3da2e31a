#include "vel/database/similarity/overlap_join.h"

#include <algorithm>

namespace tavex::vel::database::similarity {
namespace {

// The ascending ids of the strings that hold one n-gram, read in place from the index.
struct inverted_list_type {
  size_t count() const { return bytes.size() / hashdb::kWordSize; }
  uint32_t operator[](size_t i) const { return hashdb::read_word(bytes, i * hashdb::kWordSize); }

  bool contains(uint32_t id) const {
    size_t low = 0;
    for (size_t high = count(); low < high;) {
      const size_t middle = (low + high) / 2;
      if ((*this)[middle] < id) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low < count() && (*this)[low] == id;
  }

  std::string_view bytes;
};

struct candidate_type {
  uint32_t id;
  size_t matches;
};

// Counts one more match for each id of `list`, keeping the candidates in id order.
std::vector<candidate_type> merge(const std::vector<candidate_type>& candidates,
                                  inverted_list_type list) {
  std::vector<candidate_type> merged;
  merged.reserve(candidates.size() + list.count());
  auto next = candidates.begin();
  for (size_t i = 0; i < list.count(); ++i) {
    const uint32_t id = list[i];
    while (next != candidates.end() && next->id < id) merged.push_back(*next++);
    const bool is_known = next != candidates.end() && next->id == id;
    merged.push_back({id, is_known ? next++->matches + 1 : 1});
  }
  merged.insert(merged.end(), next, candidates.end());
  return merged;
}

// Looks `candidate` up in `lists` only until the answer is certain.
bool is_confirmed(candidate_type candidate, std::span<const inverted_list_type> lists,
                  size_t needed) {
  for (; candidate.matches < needed; lists = lists.subspan(1)) {
    if (candidate.matches + lists.size() < needed) return false;
    candidate.matches += lists.front().contains(candidate.id);
  }
  return true;
}

}  // namespace

void overlapjoin(const hashdb::hashdb_base& index, std::span<const std::string> ngrams,
                 size_t needed, std::vector<uint32_t>& ids) {
  std::vector<inverted_list_type> lists;
  lists.reserve(ngrams.size());
  for (const std::string& ngram : ngrams) lists.push_back({index.get(ngram).value_or("")});
  std::ranges::sort(lists, {}, &inverted_list_type::count);

  // A hit cannot be missing from this many lists, so the shortest ones name all the candidates.
  const size_t rare_count = lists.size() - needed + 1;
  std::vector<candidate_type> candidates;
  for (size_t i = 0; i < rare_count; ++i) candidates = merge(candidates, lists[i]);

  const auto common_lists = std::span(lists).subspan(rare_count);
  for (const candidate_type& candidate : candidates) {
    if (is_confirmed(candidate, common_lists, needed)) ids.push_back(candidate.id);
  }
}

}  // namespace tavex::vel::database::similarity
