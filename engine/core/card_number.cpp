#include "engine/core/card_number.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/text.h"

namespace eqpx {
namespace {

constexpr std::string_view kGroupings[] = {"#### ### ### ###", "#### ###### #####",
                                           "#### #### #### ####"};

// A character with this confidence or more is never touched.
constexpr double kCertain = 99999;
constexpr int kNone = -1;

using Positions = std::initializer_list<int>;

bool passes_luhn(std::string_view text) {
  int sum = 0;
  bool doubled = false;
  for (auto c = text.rbegin(); c != text.rend(); ++c) {
    if (*c == ' ') continue;
    const int value = (*c - '0') * (doubled ? 2 : 1);
    sum += value > 9 ? value - 9 : value;
    doubled = !doubled;
  }
  return sum % 10 == 0;
}

int weakest_position(std::span<const double> confidences, Positions except) {
  int weakest = kNone;
  double lowest = kCertain;
  for (int i = 0; i < count_of(confidences); ++i) {
    if (confidences[i] < lowest && std::ranges::count(except, i) == 0) {
      lowest = confidences[i];
      weakest = i;
    }
  }
  return weakest;
}

// Exchanges the characters at `positions`, and changes them back unless the number then passes.
bool try_exchange(std::span<char> text, std::span<char> alternatives, Positions positions) {
  if (alternatives.empty() || std::ranges::count(positions, kNone) > 0) return false;
  const auto exchange = [&] {
    for (int position : positions) std::swap(text[position], alternatives[position]);
  };
  exchange();
  if (card_number_check({text.data(), text.size()})) return true;
  exchange();
  return false;
}

}  // namespace

bool card_number_check(std::string_view text) {
  const auto fits = [](char c, char wanted) { return wanted == '#' ? is_digit(c) : c == ' '; };
  return std::ranges::any_of(kGroupings,
                             [&](auto groups) { return std::ranges::equal(text, groups, fits); }) &&
         passes_luhn(text);
}

bool card_number_repair(const CardRepairOptions& options, std::span<char> text,
                        std::span<char> alternatives, std::span<char> second_alternatives,
                        std::span<const double> confidences) {
  confidences = confidences.first(text.size());
  const int first = weakest_position(confidences, {});
  const int second = weakest_position(confidences, {first});
  const int third = weakest_position(confidences, {first, second});
  return card_number_check({text.data(), text.size()}) ||
         try_exchange(text, alternatives, {first}) ||
         (options.use_second_alternatives && try_exchange(text, second_alternatives, {first})) ||
         (options.try_second_position && try_exchange(text, alternatives, {second})) ||
         (options.try_pair && try_exchange(text, alternatives, {first, second})) ||
         (options.try_triple && try_exchange(text, alternatives, {first, second, third}));
}

}  // namespace eqpx
