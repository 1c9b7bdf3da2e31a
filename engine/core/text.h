// ASCII text helpers, and numbers read and written the same way under any locale.
#pragma once

#include <cstdarg>
#include <span>
#include <string_view>

#include "engine/core/memory.h"
#include "engine/core/status.h"

namespace eqpx {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_letter(char c) { return is_upper(c) || is_lower(c); }
constexpr bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr bool is_one_of(char c, std::string_view set) { return set.find(c) != set.npos; }

String to_upper(std::string_view text);

// True when the texts are equal but for case.
bool str_equal_nocase(std::string_view a, std::string_view b);

// As printf, in the "C" locale.
[[gnu::format(printf, 1, 2)]] String format_text(const char* format, ...);
[[gnu::format(printf, 2, 3)]] void append_format(String& text, const char* format, ...);
void append_formatted(String& text, const char* format, va_list arguments);

// Read a number as scanf does (blanks, a sign, then as much as fits) and drop it from `text`.
// False, with nothing changed, if there is none. An int that is too large saturates.
bool scan_number(std::string_view& text, int& value);
bool scan_number(std::string_view& text, double& value);

// As atoi and atof: 0 if the text does not start with a number.
int parse_int(std::string_view text);
double parse_double(std::string_view text);

// Appends to the C string in `buffer`; kMetadataOverflow, with nothing appended, if it cannot.
Status append_text_bounded(std::span<char> buffer, std::string_view text);

// Writes as much of `text` as fits, and a terminator.
void copy_text(std::span<char> buffer, std::string_view text);

}  // namespace eqpx
