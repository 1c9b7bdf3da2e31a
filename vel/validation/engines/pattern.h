// An ECMAScript regular expression that is safe to run on text of any length.
#pragma once

#include <cstddef>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace tavex::vel::validation {

// The standard matcher recurses once per character that a repetition consumes. Where that would
// endanger the thread's stack, after roughly a thousand characters per megabyte, these calls throw
// std::runtime_error instead. Long texts are fine as long as no single match attempt is that long.
// The groups of one match: group 0 is the whole match. A group that took no part in it has the
// empty text and no position.
class PatternMatch {
 public:
  static constexpr size_t kNoPosition = std::wstring::npos;

  struct Group {
    size_t position = kNoPosition;
    std::wstring text;
  };

  explicit PatternMatch(std::vector<Group> groups) : groups_(std::move(groups)) {}

  size_t size() const { return groups_.size(); }
  // The empty text also for a group that the pattern lacks.
  const std::wstring& operator[](size_t group) const;
  bool matched(size_t group) const { return position(group) != kNoPosition; }
  size_t position(size_t group) const;
  size_t length(size_t group) const { return (*this)[group].size(); }
  size_t end(size_t group) const { return position(group) + length(group); }

 private:
  std::vector<Group> groups_;
};

class Pattern {
 public:
  // Throws std::regex_error for a malformed pattern.
  explicit Pattern(const std::wstring& text);

  // The text of the leftmost match.
  std::optional<std::wstring> findIn(const std::wstring& text) const;

  // Whether the pattern covers the whole text.
  bool matches(const std::wstring& text) const { return matchWhole(text).has_value(); }
  // The groups of a match that covers the whole text.
  std::optional<PatternMatch> matchWhole(const std::wstring& text) const;
  // The groups of the leftmost match.
  std::optional<PatternMatch> search(const std::wstring& text) const;

  // `text` with every match replaced by `format`, in which "$1" stands for a group.
  std::wstring replaceIn(const std::wstring& text, const std::wstring& format) const;

 private:
  std::wregex regex_;
};

}  // namespace tavex::vel::validation
