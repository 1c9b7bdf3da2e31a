// Turns a document's countries and languages into the accents and month names that its lines may
// hold. A code list has a three-letter code every four characters, such as "CHE;AUT".
#pragma once

#include <string_view>

#include "engine/records/text_line.h"

namespace eqpx {

// Replaces the line's language flags, and adds to its diacritic list and accent letters.
void set_language_options_from_country(text_line_type& line, std::string_view countries,
                                       std::string_view languages);

// The language flags alone.
language_flags_type parse_country_options(std::string_view countries, std::string_view languages);

// Also sets the flag of each language whose code occurs anywhere in `text`.
void set_language_options_from_codes(std::string_view text, language_flags_type& flags);

// Adds the items of a mark list, such as ";C'v;", as the pairs ";C';Cv;" that are not there yet.
void expand_diacritic_list(std::string_view mark_list, String& diacritic_list);

}  // namespace eqpx
