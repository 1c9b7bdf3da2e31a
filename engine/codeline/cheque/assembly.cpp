/*
 * Turns the characters into the texts of the result, working outwards from the routing field. The
 * search for the line's start looks left of that field, and the on-us and amount fields are looked
 * for to its right, the amount at a fixed distance. On the way, doubtful characters may be
 * exchanged for their second choice in place, so later steps and the texts see the settled ones.
 * Without a routing field the whole line is written as it stands and is not valid.
 */
#include "engine/codeline/cheque/assembly.h"

namespace eqpx::codeline {
namespace {

constexpr int kMinLineWithFields = 11;  // Characters.
constexpr int kOnUsFieldLength = 20;
constexpr int kAmountDigits = 10;
constexpr int kSerialDigits = 5;
constexpr double kMinOnUsMargin = 0.4;
constexpr double kSureTransitMargin = 0.75;
constexpr double kNoAlternativeMargin = 0.5;

// The two symbols are alike, and the dash is the one that is misread.
void settle_dash_or_on_us(code_line_char_type& c) {
  if (c.best_char == kOnUs && c.second_char == kDash && c.margin() < kMinOnUsMargin) {
    c.exchange_choices();
  }
  // Also catches the pair just exchanged. An on-us symbol at 0.6 before a dash at 0.3 has a margin
  // of 0.3, so it becomes a dash with scores 1 and 0.
  if (c.best_char == kDash && c.second_char == kOnUs) {
    c.best_score = 1;
    c.second_score = 0;
  }
}

// A sure transit symbol shortly before `position`, beyond nothing but digits and spaces.
std::optional<int> transit_before(const CodeLineChars& chars, int position) {
  for (int at = position - 1; at >= std::max(0, position - 4); --at) {
    // Tested first, because a transit symbol that is not sure falls through to the next line and
    // ends the search.
    if (chars.best(at) == kTransit && chars[at].margin() > kSureTransitMargin) return at;
    if (chars.best(at) != ' ' && !is_digit(chars.best(at))) break;
  }
  return std::nullopt;
}

// Takes in a field before the routing field: one between two on-us symbols, or a serial number
// after one, or a single digit.
int find_line_start(const CodeLineChars& chars, int routing) {
  int at = routing - 1;
  // Ends at the line's start at the latest, since positions outside the line read as '\0'.
  for (; chars.best(at) == ' ' || chars.best(at) == kOnUs; --at) {
    if (chars.best(at) != kOnUs) continue;
    for (int opening = at - 1; opening >= 0; --opening) {
      if (chars.best(opening) != kOnUs) continue;
      return chars.best(routing) == kTransit ? opening
                                             : transit_before(chars, opening).value_or(opening);
    }
  }
  int before_digits = at;
  while (is_digit(chars.best(before_digits))) --before_digits;
  // In "CP12345 " with the routing field at 8, `at` is 6 and `before_digits` is 1, so the line
  // starts at 0. The start is one position before the on-us symbol, which therefore must not be at
  // 0 itself.
  if (at - before_digits == kSerialDigits && before_digits > 0 &&
      chars.best(before_digits) == kOnUs) {
    return before_digits - 1;
  }
  return is_digit(chars.best(routing - 1)) ? routing - 1 : routing;
}

// The position after the on-us field that starts at `start`.
int find_on_us_end(CodeLineChars& chars, int start) {
  int end = std::min(chars.length(), start + kOnUsFieldLength);
  for (int at = start; at < end; ++at) {
    // Neither symbol belongs in this field, so the second choice is taken for good. Where that is
    // also one of the two, the mark can still be trimmed from the end.
    if (is_one_of(chars.best(at), "C/")) chars[at].exchange_choices();
  }
  while (end > start && is_one_of(chars.best(end - 1), " C/")) --end;

  // Nothing but lone marks after the symbol that closes the account number: they are dirt.
  int symbol = start;
  while (symbol < end && is_one_of(chars.best(symbol), " P")) ++symbol;
  while (symbol < end && chars.best(symbol) != kOnUs) ++symbol;
  for (int at = symbol + 1; at + 1 < end; ++at) {
    // Two adjacent marks count as print and keep the field whole: "123P 45" stays, while "123P 4"
    // is cut after the P.
    if (chars.best(at) != ' ' && chars.best(at + 1) != ' ') return end;
  }
  return std::min(symbol + 1, end);
}

struct AmountField {
  int length = 0;  // 0 if there is none to report.
  bool passes = true;
};

AmountField check_amount_field(CodeLineChars& chars, int start) {
  const int closing = start + kAmountDigits + 1;
  // Too short for ten digits: nothing is reported, but the line does not fail for it.
  if (chars.length() < closing) return {};
  const bool opened = chars.settle_on(start, kAmount);
  const bool closed = chars.settle_on(closing, kAmount);
  for (int at = start + 1; at < closing; ++at) {
    // A single position without a digit in either choice fails the line, even if the symbols
    // around the field were missing too.
    if (!chars.settle_on(at, kCodeLineDigits)) return {.passes = false};
  }
  const bool cut_off = chars.length() == closing;
  // The length is 12 with the closing symbol and 11 if the line ends right after the digits.
  return {.length = opened && (closed || cut_off) ? 1 + kAmountDigits + closed : 0};
}

void write_texts(std::span<const code_line_char_type> chars, check_info_type& info) {
  const int length = std::min<int>(count_of(chars), EQPX_CHECK_TEXT_SIZE - 1);
  for (int i = 0; i < length; ++i) {
    const code_line_char_type& c = chars[i];
    info.text[i] = c.best_char;
    info.alternatives[i] = c.margin() < kNoAlternativeMargin ? c.second_char : '.';
    // A margin of 0.74 is written as '7'; the cap keeps 0.95 and above at one digit, '9'.
    info.confidences[i] = static_cast<char>('0' + std::min(9, round_half_up(c.margin() * 10)));
  }
  info.text[length] = info.alternatives[length] = info.confidences[length] = '\0';
}

}  // namespace

void assemble_code_line(CodeLineChars& chars, RoutingCheck check, check_info_type& info) {
  std::ranges::for_each(chars, settle_dash_or_on_us);
  info.code_line_valid = 0;
  const std::optional<RoutingField> routing =
      chars.length() >= kMinLineWithFields ? find_routing_field(chars, check) : std::nullopt;
  if (!routing) return write_texts(chars, info);

  const int start = find_line_start(chars, routing->start);
  const int end = find_on_us_end(chars, routing->end);
  const int amount_start = routing->end + kOnUsFieldLength;
  const AmountField amount = check_amount_field(chars, amount_start);
  info.code_line_valid = routing->valid && amount.passes;

  int text_end = end;
  if (amount.length > 0) {
    // Blanks what was trimmed, so that the amount keeps its distance. With the on-us field ending
    // at 25 and the amount starting at 32, positions 25 to 31 become spaces. A reported amount
    // guarantees that these positions exist.
    std::fill(chars.begin() + end, chars.begin() + amount_start, code_line_char_type{});
    text_end = amount_start + amount.length;
  }
  write_texts(std::span(chars).subspan(start, text_end - start), info);
  // Cut at the end first, because `end` counts from the old beginning. The texts are written
  // before this, as they still need the amount.
  chars.resize(end);
  chars.erase(chars.begin(), chars.begin() + start);
}

}  // namespace eqpx::codeline
