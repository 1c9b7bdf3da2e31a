// The three registries of built-in networks. They are loaded into engine memory when the engine
// starts and freed when it stops; in between any thread may read them.
#pragma once

#include <array>
#include <string_view>

#include "engine/records/settings/orientation_settings.h"
#include "engine/text/network/alphabets.h"
#include "engine/text/network/network_query.h"

namespace eqpx {

// Script s is in slot s + 1 of the orientation registry.
inline constexpr int kFirstScriptSlot = 1;

// The classifier's slot in the print-kind registry.
inline constexpr int kPrintKindSlot = 1;

// Loading a loaded registry, or freeing an empty one, does nothing. A load that fails, by status or
// by std::bad_alloc, leaves the registry empty.
Status load_char_networks();
Status load_orientation_networks();
Status load_mphp_networks();
void free_char_networks();
void free_orientation_networks();
void free_mphp_networks();

// Each loads its registry if that has not been done.
NetworkRegistry char_networks();         // Slots: char_slot.
NetworkRegistry orientation_networks();  // Outputs: kDirectionAlphabet.
NetworkRegistry mphp_networks();         // Outputs: kPrintKindAlphabet.

// The files in blobs/ that fill the registries, by slot.
inline constexpr std::array<std::string_view, char_slot::kCount> kCharBlobNames = {
    "features",
    "micr",
    "micr_detector",
    "chevron_detector",
    "ocrb_detector",
    "latin_detector",
    "generic",
    "specialist_hmvw",
    "specialist_56",
    "specialist_od",
    "latin_generic",
    "latin_diacritic",
    "latin_symbol",
    "mrz",
    "arial_digits",
    "arial_capitals",
    "arial_capitals_digits",
    "arial_letters_digits",
    "arial_all",
    "helvetica_digits",
    "helvetica_capitals",
    "helvetica_capitals_digits",
    "helvetica_letters_digits",
    "helvetica_all",
    "latin_angle",
    "embossed_window",
    "embossed_digits",
    "embossed_expiry",
    "security_code",
    "dark_text",
};
inline constexpr std::array<std::string_view, 1 + kScriptCount> kOrientationBlobNames = {
    "features",           "direction_latin", "direction_chinese_japanese", "direction_korean",
    "direction_cyrillic", "direction_greek", "direction_arabic",
};
inline constexpr std::array<std::string_view, 2> kPrintKindBlobNames = {"features", "print_kind"};

}  // namespace eqpx
