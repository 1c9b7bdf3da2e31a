#include "vel/validation/engines/pattern.h"

#include <boost/iterator/iterator_adaptor.hpp>
#include <cstdint>
#include <iterator>
#include <stdexcept>

namespace tavex::vel::validation {
namespace {

// Half of the stack of an Android or Java thread.
constexpr uintptr_t kStackBudgetBytes = 512 * 1024;

uintptr_t stackPosition() { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }

// The matcher reads a character at every level of its recursion, so its iterator is the one place
// from which the depth can be watched. The stack grows downwards.
class StackWatchingIterator
    : public boost::iterator_adaptor<StackWatchingIterator, const wchar_t*> {
 public:
  StackWatchingIterator() : iterator_adaptor_(nullptr) {}
  explicit StackWatchingIterator(const wchar_t* position)
      : iterator_adaptor_(position), lowestAllowed_(stackPosition() - kStackBudgetBytes) {}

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

}  // namespace

Pattern::Pattern(const std::wstring& text) {
  regex_.imbue(std::locale::classic());
  regex_.assign(text);
}

std::optional<std::wstring> Pattern::findIn(const std::wstring& text) const {
  std::match_results<StackWatchingIterator> match;
  if (!std::regex_search(beginOf(text), endOf(text), match, regex_)) return std::nullopt;
  return match.str();
}

std::wstring Pattern::replaceIn(const std::wstring& text, const std::wstring& format) const {
  std::wstring result;
  std::regex_replace(std::back_inserter(result), beginOf(text), endOf(text), regex_, format);
  return result;
}

}  // namespace tavex::vel::validation
