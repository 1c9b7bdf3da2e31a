// Aligns two strings and tells how the second must be edited to become the first.
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/memory.h"

namespace eqpx {

struct StringMatch {
  // A symbol for each aligned position: '.' equal, 'S' substituted, 'I' only in the first string,
  // 'D' only in the second.
  String edits;
  int insertions = 0;
  int deletions = 0;
  int substitutions = 0;
};

// The cheapest alignment of the bytes that drops the fewest. None if the lengths differ by 5 or
// more: match_by_length then gives the counts.
std::optional<StringMatch> match_strings_by_deletions(std::string_view first,
                                                      std::string_view second);

// The counts that the lengths alone give, without edits.
StringMatch match_by_length(std::string_view first, std::string_view second);

// By the hunks of a shortest script of byte insertions and deletions.
StringMatch match_strings_by_difference(std::string_view first, std::string_view second);

// By edit distance over UTF-8 characters.
StringMatch match_strings_by_edit_distance(std::string_view first, std::string_view second);

}  // namespace eqpx
