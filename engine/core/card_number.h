// Checks a payment-card number, and repairs it from the recogniser's second choices.
#pragma once

#include <span>
#include <string_view>

namespace eqpx {

// Whether the text has 13, 15 or 16 digits in the usual groups and passes the Luhn check.
bool card_number_check(std::string_view text);

// What to try when the first alternative at the weakest position does not help.
struct CardRepairOptions {
  bool use_second_alternatives = false;
  bool try_second_position = false;
  bool try_pair = false;
  bool try_triple = false;
};

// Whether `text` passes, as it is or after a repair, which exchanges its characters with the
// alternatives used. Each span has an entry per character; `second_alternatives` may be empty.
bool card_number_repair(const CardRepairOptions& options, std::span<char> text,
                        std::span<char> alternatives, std::span<char> second_alternatives,
                        std::span<const double> confidences);

}  // namespace eqpx
