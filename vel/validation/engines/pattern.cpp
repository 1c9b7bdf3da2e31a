/*
 * Runs std::wregex over iterators that measure the stack on each read, so that a match which
 * recurses too deeply ends in an exception and not in a stack overflow. Each call that matches
 * builds its own pair of iterators from the text, which fixes the limit at that moment for the
 * calling thread. Results are copied out of the match before the call returns, so they do not
 * depend on the text afterwards.
 */
#include "vel/validation/engines/pattern.h"

#include <pthread.h>

#include <algorithm>
#include <boost/iterator/iterator_adaptor.hpp>
#include <cstdint>
#include <iterator>
#include <stdexcept>

namespace tavex::vel::validation {
namespace {

// Left at the end of the stack for guard pages and for throwing.
constexpr uintptr_t kStackReserveBytes = 96 * 1024;
// For threads whose stack has no limit, or none that is known.
constexpr uintptr_t kStackBudgetBytes = 4 * 1024 * 1024;

uintptr_t stackPosition() { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }

// The lowest address of this thread's stack, which grows downwards; 0 if it is not known.
uintptr_t findStackEnd() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* end = nullptr;
  size_t size = 0;
  pthread_attr_getstack(&attributes, &end, &size);
  // pthread_getattr_np may allocate memory for the attributes, which has to be released here.
  pthread_attr_destroy(&attributes);
  return reinterpret_cast<uintptr_t>(end);
}

// Two bounds compete and the higher address wins. On a 1 MB stack the end plus 96 KB decides; on
// an 8 MB stack entered near its top, the 4 MB budget stops the recursion first. With an unknown
// end of 0 the budget decides as well, and std::min keeps the subtraction from wrapping below
// zero.
uintptr_t lowestSafeStackPosition() {
  thread_local const uintptr_t stackEnd = findStackEnd();
  const uintptr_t position = stackPosition();
  return std::max(stackEnd + kStackReserveBytes, position - std::min(position, kStackBudgetBytes));
}

// The matcher reads a character at every level of its recursion, so its iterator is the one place
// from which the depth can be watched.
class StackWatchingIterator
    : public boost::iterator_adaptor<StackWatchingIterator, const wchar_t*> {
 public:
  StackWatchingIterator() : iterator_adaptor_(nullptr) {}
  explicit StackWatchingIterator(const wchar_t* position)
      : iterator_adaptor_(position), lowestAllowed_(lowestSafeStackPosition()) {}

 private:
  friend class boost::iterator_core_access;

  const wchar_t& dereference() const {
    if (stackPosition() < lowestAllowed_) {
      throw std::runtime_error("The value is too long for the regular expression.");
    }
    return *base();
  }

  uintptr_t lowestAllowed_ = 0;
};

StackWatchingIterator beginOf(const std::wstring& text) {
  return StackWatchingIterator(text.data());
}
StackWatchingIterator endOf(const std::wstring& text) {
  return StackWatchingIterator(text.data() + text.size());
}

// `text` must be the very string that was searched, since positions are differences of pointers
// into it.
PatternMatch groupsOf(const std::match_results<StackWatchingIterator>& match,
                      const std::wstring& text) {
  std::vector<PatternMatch::Group> groups(match.size());
  for (size_t i = 0; i < match.size(); ++i) {
    if (!match[i].matched) continue;
    groups[i].position = static_cast<size_t>(match[i].first.base() - text.data());
    groups[i].text.assign(match[i].first.base(), match[i].second.base());
  }
  return PatternMatch(std::move(groups));
}

}  // namespace

const std::wstring& PatternMatch::operator[](size_t group) const {
  // The caller gets a reference, so the empty text has to outlive the call.
  static const std::wstring kEmpty;
  return group < groups_.size() ? groups_[group].text : kEmpty;
}

size_t PatternMatch::position(size_t group) const {
  return group < groups_.size() ? groups_[group].position : kNoPosition;
}

Pattern::Pattern(const std::wstring& text) {
  // Must precede assign: imbue discards any compiled expression, and the locale is consulted while
  // the pattern is compiled.
  regex_.imbue(std::locale::classic());
  regex_.assign(text);
}

std::optional<std::wstring> Pattern::findIn(const std::wstring& text) const {
  std::match_results<StackWatchingIterator> match;
  if (!std::regex_search(beginOf(text), endOf(text), match, regex_)) return std::nullopt;
  return match.str();
}

std::optional<PatternMatch> Pattern::matchWhole(const std::wstring& text) const {
  std::match_results<StackWatchingIterator> match;
  if (!std::regex_match(beginOf(text), endOf(text), match, regex_)) return std::nullopt;
  return groupsOf(match, text);
}

std::optional<PatternMatch> Pattern::search(const std::wstring& text) const {
  std::match_results<StackWatchingIterator> match;
  if (!std::regex_search(beginOf(text), endOf(text), match, regex_)) return std::nullopt;
  return groupsOf(match, text);
}

std::wstring Pattern::replaceIn(const std::wstring& text, const std::wstring& format) const {
  std::wstring result;
  std::regex_replace(std::back_inserter(result), beginOf(text), endOf(text), regex_, format);
  return result;
}

}  // namespace tavex::vel::validation
