// The grammar of the operations string. It is never split: each token is found by a search of the
// whole text, and its value follows it directly. Text that belongs to no token is ignored.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "engine/api/text_scan.h"

namespace eqpx {

// A word runs up to the next underscore.
inline constexpr size_t kMaxWordLength = 63;

// Whether any part of the engine knows `text`, underscores included, as a token.
bool is_token(std::string_view text);

// Whether the value is blanks and digits, if any, up to its end or a separator.
bool token_value_is_integer(std::string_view value);

// The text between the next '<' and the '>' after it, which `value` is moved past.
OptionalText take_bracketed(std::string_view& value);

// Moves `text` to the first occurrence of any of the tokens and returns that token.
OptionalText seek_token(std::string_view& text, std::span<const std::string_view> tokens);

// Reads numbers with a comma between them until `numbers` is full or the list ends, and returns how
// many there were.
template <class Number>
size_t scan_list(std::string_view& value, std::span<Number> numbers) {
  size_t count = 0;
  while (count < numbers.size() && (count == 0 || skip_prefix(value, ",")) &&
         scan_finite(value, numbers[count])) {
    ++count;
  }
  return count;
}

}  // namespace eqpx
