#include "examples/capture/code_line_judgement.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace capture {
namespace {

constexpr char kTransit = 'C';
constexpr char kOnUs = 'P';
constexpr char kAmount = '/';
constexpr std::string_view kDigits = "0123456789";
constexpr size_t kRoutingDigits = 9;
// Of the routing number's digits in turn. The engine's further rule on the number's first two
// digits is not asked: the routing number of a travellers cheque fails it.
constexpr int kRoutingWeights[] = {3, 7, 1};
// A routing number that the engine takes as valid at once, although its checksum fails.
constexpr std::string_view kRoutingNumberValidAsRead = "000067895";

constexpr char kPart[] = "only part of a code line read";
constexpr char kUntrusted[] = "a code line read that cannot be trusted";

bool is_digit(char c) { return kDigits.find(c) != std::string_view::npos; }

// The routing field, a transit symbol, nine digits and a transit symbol, and what follows it.
struct RoutingField {
  std::string_view digits;
  std::string_view rest;
};

// The first routing field of the line, where the engine looks for it too; or none. Other countries'
// routing fields, with a dash among their digits, and the shorter forms that open with the on-us
// symbol are none.
std::optional<RoutingField> routing_field_of(std::string_view line) {
  constexpr size_t kLength = kRoutingDigits + 2;
  for (size_t at = line.find(kTransit); at != std::string_view::npos && at + kLength <= line.size();
       at = line.find(kTransit, at + 1)) {
    const std::string_view digits = line.substr(at + 1, kRoutingDigits);
    if (line[at + kLength - 1] == kTransit && std::ranges::all_of(digits, is_digit)) {
      return RoutingField{digits, line.substr(at + kLength)};
    }
  }
  return std::nullopt;
}

bool checksum_holds(const RoutingField& field) {
  if (field.digits == kRoutingNumberValidAsRead) return true;
  int sum = 0;
  for (size_t at = 0; at < field.digits.size(); ++at) {
    sum += kRoutingWeights[at % std::size(kRoutingWeights)] * (field.digits[at] - '0');
  }
  return sum % 10 == 0;
}

// Digits closed by the on-us symbol after the routing field, before any amount field: the account
// number. A field that the symbol only opens may have lost its end.
bool has_on_us_field(const RoutingField& field) {
  const std::string_view on_us = field.rest.substr(0, field.rest.find(kAmount));
  const size_t digit = on_us.find_first_of(kDigits);
  return digit != std::string_view::npos && on_us.find(kOnUs, digit) != std::string_view::npos;
}

// What a line must hold to be printed, in the order checked, and the words of its refusal.
struct LineRule {
  bool (*holds)(const RoutingField& field);
  const char* refusal;
  std::string_view reason;
};

constexpr LineRule kLineRules[] = {
    {checksum_holds, kUntrusted, "a routing number whose checksum does not hold"},
    {has_on_us_field, kPart, "no on-us field closed by its symbol P after the routing field"},
};

}  // namespace

std::string code_line_of(const check_info_type& info) {
  return {info.text, strnlen(info.text, sizeof info.text)};
}

std::string refusal_of(const check_info_type& info) {
  const std::string line = code_line_of(info);
  const auto refused = [&line](std::string_view refusal, std::string_view reason) {
    return std::string(refusal) + ": " + line + " (" + std::string(reason) + ")";
  };
  const std::optional<RoutingField> field = routing_field_of(line);
  if (!field) return refused(kPart, "no routing field of nine digits between transit symbols C");
  for (const LineRule& rule : kLineRules) {
    if (!rule.holds(*field)) return refused(rule.refusal, rule.reason);
  }
  return "";
}

}  // namespace capture
