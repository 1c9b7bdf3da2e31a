// The slots of the character network registry, and the names by which settings choose them.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace eqpx {

namespace char_slot {
inline constexpr int kFeatures = 0;  // The shared filters, in every registry.
inline constexpr int kMicr = 1;
inline constexpr int kMicrDetector = 2;
inline constexpr int kChevronDetector = 3;
inline constexpr int kOcrbDetector = 4;
inline constexpr int kLatinDetector = 5;
inline constexpr int kGeneric = 6;
inline constexpr int kHmvwSpecialist = 7;
inline constexpr int kFiveSixSpecialist = 8;
inline constexpr int kOdSpecialist = 9;
inline constexpr int kLatinGeneric = 10;
inline constexpr int kLatinDiacritic = 11;
inline constexpr int kLatinSymbol = 12;
inline constexpr int kMrz = 13;
inline constexpr int kFirstArialBold = 14;      // Five alphabets, up to 18.
inline constexpr int kFirstHelveticaBold = 19;  // Five alphabets, up to 23.
inline constexpr int kLatinAngle = 24;
inline constexpr int kEmbossedWindow = 25;
inline constexpr int kEmbossedDigits = 26;
inline constexpr int kEmbossedExpiry = 27;
inline constexpr int kCardSecurityCode = 28;
inline constexpr int kDarkText = 29;
inline constexpr int kCount = 30;
}  // namespace char_slot

// The last two slots have no name.
inline constexpr std::array<std::string_view, char_slot::kCount> char_network_names = {
    "Preprocess",
    "MICR",
    "MICR_NOT_MICR",
    "CHEVON_NOT_CHEVON",
    "OCRB_NOT_OCRB",
    "LATIN_NOT_LATIN",
    "MP_GENERIC",
    "MP_MVWG",
    "MP_56G",
    "MP_ODG",
    "MP_LATIN_GENERIC",
    "MP_LATIN_DIACRITIC",
    "MP_LATIN_SYMBOL",
    "OCRB_MRZ",
    "ArialBold[9]",
    "ArialBold[A]",
    "ArialBold[A9]",
    "ArialBold[Aa9]",
    "ArialBold[Aa9S]",
    "HelveticaBold[9]",
    "HelveticaBold[A]",
    "HelveticaBold[A9]",
    "HelveticaBold[Aa9]",
    "HelveticaBold[Aa9S]",
    "LATIN_ANGLE",
    "EMBOSSED_CC_SW_FARRINGTON",
    "EMBOSSED_CC_FARRINGTON",
    "EMBOSSED_CC_EXPIRATION",
    "",
    "",
};

// The slot of exactly that name. No name selects the unnamed slots.
constexpr std::optional<int> find_char_network(std::string_view name) {
  for (int slot = 0; slot < char_slot::kCount && !name.empty(); ++slot) {
    if (char_network_names[slot] == name) return slot;
  }
  return std::nullopt;
}

}  // namespace eqpx
