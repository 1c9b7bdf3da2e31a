/*
 * Converts between text and numbers and copies text into bounded buffers. Formatting goes through
 * append_formatted and scanning through scan_with. Formatting and the scan for doubles hold a
 * ClassicLocale around the C library call, since a locale with a decimal comma would print "1,5"
 * and stop reading "1.5" at the point.
 */
#include "engine/core/text.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace eqpx {
namespace {

// Puts the calling thread in the "C" locale while it lives.
class ClassicLocale {
 public:
  ClassicLocale() : previous_(uselocale(classic())) {}
  ~ClassicLocale() { uselocale(previous_); }
  ClassicLocale(const ClassicLocale&) = delete;
  ClassicLocale& operator=(const ClassicLocale&) = delete;

 private:
  static locale_t classic() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
  }

  locale_t previous_;
};

// Hands the start of `text`, terminated, to a strtol-like function.
template <class Number, class Convert>
bool scan_with(std::string_view& text, Number& value, Convert convert) {
  const size_t blanks = std::ranges::find_if_not(text, is_space) - text.begin();
  char digits[400];  // Holds any double that "%f" prints.
  // A view need not end in a terminator, which strtol and its kin rely on.
  copy_text(digits, text.substr(blanks));
  char* end = nullptr;
  const Number number = convert(digits, &end);
  // Only a success moves `text` or sets `value`: " 12 ab" gives 12 and leaves " ab".
  if (end == digits) return false;
  value = number;
  text.remove_prefix(blanks + (end - digits));
  return true;
}

}  // namespace

String to_upper(std::string_view text) {
  String upper(text);
  for (char& c : upper) c = to_upper(c);
  return upper;
}

bool str_equal_nocase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return to_upper(x) == to_upper(y); });
}

void append_formatted(String& text, const char* format, va_list arguments) {
  const ClassicLocale locale;
  char line[256];
  va_list first_try;
  // vsnprintf uses up the list it is given, and a result of 256 bytes or more needs a second pass.
  va_copy(first_try, arguments);
  const int length = std::vsnprintf(line, sizeof line, format, first_try);
  va_end(first_try);
  if (length < count_of(line)) {
    text.append(line, std::max(length, 0));
    return;
  }
  const size_t start = text.size();
  text.resize(start + length);
  // The terminator lands on the string's own, just past its size.
  std::vsnprintf(text.data() + start, length + 1, format, arguments);
}

String format_text(const char* format, ...) {
  String text;
  va_list arguments;
  va_start(arguments, format);
  append_formatted(text, format, arguments);
  va_end(arguments);
  return text;
}

void append_format(String& text, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  append_formatted(text, format, arguments);
  va_end(arguments);
}

bool scan_number(std::string_view& text, int& value) {
  return scan_with(text, value, [](const char* digits, char** end) {
    // strtoll saturates and the clamp then narrows: "3000000000" gives 2147483647.
    return static_cast<int>(std::clamp<long long>(std::strtoll(digits, end, 10), INT_MIN, INT_MAX));
  });
}

bool scan_number(std::string_view& text, double& value) {
  const ClassicLocale locale;
  return scan_with(text, value,
                   [](const char* digits, char** end) { return std::strtod(digits, end); });
}

// Gives 0 if no number leads the text, and ignores what follows one: "12abc" gives 12.
int parse_int(std::string_view text) {
  int value = 0;
  scan_number(text, value);
  return value;
}

double parse_double(std::string_view text) {
  double value = 0;
  scan_number(text, value);
  return value;
}

Status append_text_bounded(std::span<char> buffer, std::string_view text) {
  const size_t used = std::ranges::find(buffer, '\0') - buffer.begin();
  // All or nothing, with room kept for the terminator: a buffer of 8 with 3 used takes 4 more, not
  // 5. A buffer without a terminator counts as full.
  if (used + text.size() >= buffer.size()) return Status::kMetadataOverflow;
  copy_text(buffer.subspan(used), text);
  return Status::kOk;
}

// Cuts the text to what fits before the terminator; an empty buffer is left alone.
void copy_text(std::span<char> buffer, std::string_view text) {
  if (!buffer.empty()) buffer[text.copy(buffer.data(), buffer.size() - 1)] = '\0';
}

}  // namespace eqpx
