// An ECMAScript regular expression that is safe to run on text of any length.
#pragma once

#include <optional>
#include <regex>
#include <string>

namespace tavex::vel::validation {

// The standard matcher recurses once per character that a repetition consumes. Where that would
// endanger the thread's stack, after roughly a thousand characters per megabyte, these calls throw
// std::runtime_error instead. Long texts are fine as long as no single match attempt is that long.
class Pattern {
 public:
  // Throws std::regex_error for a malformed pattern.
  explicit Pattern(const std::wstring& text);

  // The text of the leftmost match.
  std::optional<std::wstring> findIn(const std::wstring& text) const;

  // `text` with every match replaced by `format`, in which "$1" stands for a group.
  std::wstring replaceIn(const std::wstring& text, const std::wstring& format) const;

 private:
  std::wregex regex_;
};

}  // namespace tavex::vel::validation
