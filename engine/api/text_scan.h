// Steps through the texts that hosts hand in: operations strings, settings files and reports.
// A routine that takes its text by reference drops what it has read, and leaves it alone on
// failure.
#pragma once

#include <cmath>
#include <optional>
#include <string_view>

#include "engine/core/text.h"

namespace eqpx {

using OptionalText = std::optional<std::string_view>;

constexpr bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != text.npos;
}

// What follows the first, or the last, occurrence of `part`.
constexpr OptionalText after_first(std::string_view text, std::string_view part) {
  const size_t at = text.find(part);
  return at == text.npos ? OptionalText() : text.substr(at + part.size());
}
constexpr OptionalText after_last(std::string_view text, std::string_view part) {
  const size_t at = text.rfind(part);
  return at == text.npos ? OptionalText() : text.substr(at + part.size());
}

// What precedes the first `part`; all of the text if there is none.
constexpr std::string_view cut_at_pattern(std::string_view text, std::string_view part) {
  return text.substr(0, text.find(part));
}

constexpr bool skip_prefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

constexpr bool skip_past(std::string_view& text, std::string_view part) {
  const OptionalText rest = after_first(text, part);
  text = rest.value_or(text);
  return rest.has_value();
}

constexpr void skip_any_of(std::string_view& text, std::string_view set) {
  while (!text.empty() && is_one_of(text.front(), set)) text.remove_prefix(1);
}

// Returns what precedes the next `end`, and drops both.
constexpr OptionalText take_until(std::string_view& text, std::string_view end) {
  const std::string_view taken = cut_at_pattern(text, end);
  return skip_past(text, end) ? OptionalText(taken) : OptionalText();
}

inline bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return str_equal_nocase(text.substr(0, prefix.size()), prefix);
}
inline bool ends_with_nocase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         str_equal_nocase(text.substr(text.size() - suffix.size()), suffix);
}

// As scan_number, but "nan" and "inf" are no numbers.
template <class Number>
bool scan_finite(std::string_view& text, Number& value) {
  std::string_view rest = text;
  Number number{};
  if (!scan_number(rest, number) || !std::isfinite(number)) return false;
  text = rest;
  value = number;
  return true;
}

}  // namespace eqpx
