/*
 * Finds the symbols that enclose the routing number, then checks the digits between them and puts
 * them right with second choices where that helps. Later steps tell the two kinds of field apart
 * by the start: a transit symbol opens the long form, while a short one starts at its first
 * character after the on-us symbol. Changes are made in `chars` itself, and some remain even if
 * the field is then judged invalid.
 */
#include "engine/codeline/cheque/routing_field.h"

namespace eqpx::codeline {
namespace {

// Positions from the field's start.
constexpr int kDigitCount = 9;
constexpr int kClosingSymbol = kDigitCount + 1;
constexpr int kDashOfSplitNumber = 6;  // Some countries write five digits, a dash and three more.
// The order counts: if both lengths would fit, 8 is taken.
constexpr std::array kShortLengths = {8, 7};

constexpr std::string_view kSpecimenNumber = "000067895";
constexpr double kMinRepairScore = 0.1;
constexpr double kMinDashScore = 0.5;

using Weights = std::array<int, 3>;
// The weights repeat every three digits: 123456780 gives 3+14+3+12+35+6+21+56+0 = 150, a multiple
// of ten, so it holds.
constexpr Weights kAbaWeights = {3, 7, 1};
constexpr Weights kLeadDigitWeights = {1, 3, 7};

std::optional<int> find_start(CodeLineChars& chars) {
  const auto first_where = [&](auto matches) -> std::optional<int> {
    for (int start = 0; start < chars.length(); ++start) {
      if (matches(start)) return start;
    }
    return std::nullopt;
  };
  // Looks beyond both ends of the line, here and in the searches below, so `best` and `second`
  // have to cope with such positions.
  const auto plain = first_where([&](int at) {
    return chars.best(at) == kTransit && chars.best(at + kClosingSymbol) == kTransit;
  });
  if (plain) return plain;
  for (int length : kShortLengths) {
    const auto shorter = first_where(
        [&](int at) { return chars.best(at - 1) == kOnUs && chars.best(at + length) == kTransit; });
    if (shorter) return shorter;
  }
  const auto may_be_transit = [&](int at) {
    return chars.best(at) == kTransit || chars.second(at) == kTransit;
  };
  // Comes last because it trusts second choices. Settling both symbols lets the later checks see
  // an ordinary long form.
  const auto doubtful = first_where(
      [&](int at) { return may_be_transit(at) && may_be_transit(at + kClosingSymbol); });
  if (doubtful) {
    chars.settle_on(*doubtful, kTransit);
    chars.settle_on(*doubtful + kClosingSymbol, kTransit);
  }
  return doubtful;
}

String digits_of(const CodeLineChars& chars, int start) {
  String digits;
  for (int i = 1; i <= kDigitCount; ++i) digits += chars.best(start + i);
  return digits;
}

bool checksum_holds(std::string_view digits, const Weights& weights) {
  int sum = 0;
  // Other characters are summed too, but the test for digits below then rejects the result.
  for (int i = 0; i < count_of(digits); ++i) sum += weights[i % 3] * (digits[i] - '0');
  return std::ranges::all_of(digits, is_digit) && sum % 10 == 0;
}

bool opens_plain_number(const CodeLineChars& chars, int start) {
  return chars.best(start) == kTransit && chars.best(start + kDashOfSplitNumber) != kDash;
}

// Whether the checksum holds, if need be with the second choice of one doubtful digit.
bool repair_routing_field(CodeLineChars& chars, int start, const Weights& weights) {
  if (!opens_plain_number(chars, start) || chars.best(start + kClosingSymbol) != kTransit) {
    return false;
  }
  const auto holds = [&] { return checksum_holds(digits_of(chars, start), weights); };
  if (holds()) return true;

  // Either both pointers are set or neither is, as the same condition guards them, so one null
  // test is enough.
  code_line_char_type* strongest_rival = nullptr;
  code_line_char_type* least_sure = nullptr;
  for (code_line_char_type& c : std::span(chars).subspan(start + 1, kDigitCount)) {
    if (!is_digit(c.second_char)) continue;
    if (!strongest_rival || c.second_score > strongest_rival->second_score) strongest_rival = &c;
    if (!least_sure || c.margin() < least_sure->margin()) least_sure = &c;
  }
  // Puts the choices back if the checksum still fails, so each trial starts from the text as it
  // was read.
  const auto holds_with_second = [&](code_line_char_type& c) {
    c.exchange_choices();
    if (holds()) return true;
    c.exchange_choices();
    return false;
  };
  if (!least_sure) return false;
  // Changes one digit at most. If 123456790 was read, the sum is 157; with 8 as second choice of
  // the eighth digit it drops to 150 and holds.
  return (strongest_rival->second_score >= kMinRepairScore &&
          holds_with_second(*strongest_rival)) ||
         (least_sure->margin() < kSureMargin && holds_with_second(*least_sure));
}

// Stops at the first position that fits neither case, and leaves the earlier ones settled.
bool settle_digits(CodeLineChars& chars, int start, bool may_be_split) {
  for (int i = 1; i <= kDigitCount; ++i) {
    if (chars.settle_on(start + i, kCodeLineDigits)) continue;
    if (!may_be_split || i != kDashOfSplitNumber || !is_one_of(chars.second(start + i), "- ")) {
      return false;
    }
    chars[start + i].exchange_choices();
  }
  return true;
}

// A short form has no checksum, but its digits and its dash can be put right.
void settle_short_form(CodeLineChars& chars, int start, int length) {
  // The score of a dash at this position, whichever of the two choices it is, or 0 if it is
  // neither.
  const auto dash_score = [&](int i) {
    const code_line_char_type& c = chars[start + i];
    return c.best_char == kDash ? c.best_score : c.second_char == kDash ? c.second_score : 0;
  };
  std::optional<int> dash;
  // Seven characters always have their dash at 3. With eight, scores of 0.6 at 3 and 0.7 at 4 put
  // it at 4, and if neither is above 0.5 there is none.
  if (length == 7 || dash_score(3) > std::max(dash_score(4), kMinDashScore)) {
    dash = 3;
  } else if (dash_score(4) > kMinDashScore) {
    dash = 4;
  }
  for (int i = 0; i < length; ++i) {
    if (i == dash) {
      chars.settle_on(start + i, kDash);
    } else if (!chars.settle_on(start + i, "0123456789 ")) {
      return;
    }
  }
}

std::optional<int> short_length(const CodeLineChars& chars, int start) {
  for (int length : kShortLengths) {
    if (chars.best(start + length) == kTransit) return length;
  }
  return std::nullopt;
}

// The first two digits name a reserve district, a thrift, or an electronic transaction.
bool has_assigned_prefix(std::string_view digits) {
  // The ranges include their ends: 32 passes, 33 does not.
  constexpr Interval kAssigned[] = {{0, 12}, {21, 32}, {61, 72}};
  const int prefix = parse_int(digits.substr(0, 2));
  return std::ranges::any_of(kAssigned, [&](Interval range) { return range.contains(prefix); });
}

bool validate_routing_field_aba(CodeLineChars& chars, int start) {
  if (opens_plain_number(chars, start)) {
    if (!settle_digits(chars, start, true)) return false;
    // Has to be let through here, as its sum of 42+7+24+63+5 = 141 fails the checksum.
    if (digits_of(chars, start) == kSpecimenNumber) return true;
  } else if (const auto length = short_length(chars, start);
             length && chars.best(start - 1) == kOnUs) {
    settle_short_form(chars, start, *length);
  }
  // A short form or a split number does not pass, since the repair asks for a plain long form. The
  // prefix is tested second, because only a field whose checksum holds is known to consist of
  // digits.
  return repair_routing_field(chars, start, kAbaWeights) &&
         has_assigned_prefix(digits_of(chars, start));
}

bool validate_routing_field_lead(CodeLineChars& chars, int start) {
  return opens_plain_number(chars, start) && settle_digits(chars, start, false) &&
         repair_routing_field(chars, start, kLeadDigitWeights);
}

// A long form that starts at 5 closes at 15 and ends at 16; a short one of eight closes at 13 and
// ends at 14.
int find_end(const CodeLineChars& chars, int start) {
  if (chars.best(start) == kTransit) return start + kClosingSymbol + 1;
  const std::optional<int> length = short_length(chars, start);
  return length ? start + *length + 1 : chars.length() - 1;
}

}  // namespace

std::optional<RoutingField> find_routing_field(CodeLineChars& chars, RoutingCheck check) {
  const std::optional<int> start = find_start(chars);
  if (!start) return std::nullopt;
  // Without a check any field counts as valid, though find_start may already have settled its
  // symbols.
  const bool valid =
      check == RoutingCheck::kNone ||
      (check == RoutingCheck::kLeadDigit ? validate_routing_field_lead(chars, *start)
                                         : validate_routing_field_aba(chars, *start));
  return RoutingField{*start, find_end(chars, *start), valid};
}

}  // namespace eqpx::codeline
