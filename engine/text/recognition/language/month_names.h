// The abbreviated month names of ten languages, and which of them some characters spell.
#pragma once

#include <optional>

#include "engine/text/recognition/chars/char_candidate.h"

namespace eqpx::textread {

// Where a date format asks for a month's name: by "MMM", or by a language code such as "FRA".
// A number after either, as in "ENG4", is the name's length.
struct MonthFormat {
  int position = 0;
  int length = 3;
  language_flags_type languages{};
};

// The first such field at or after `from`. "MMM" stands for all of `line_languages`.
std::optional<MonthFormat> parse_month_format(std::string_view format,
                                              const language_flags_type& line_languages,
                                              size_t from = 0);

enum class LetterCase { kCapitals, kCapitalised, kSmall };

struct MonthName {
  Language language = kEng;
  int month = 1;
  LetterCase letter_case = LetterCase::kCapitals;
  bool is_variant = false;  // The Spanish "SET" for September.

  // The three-letter form for a length of 3, else the four-letter one. Either may be shorter.
  String spelled(int length) const;
};

struct CasePermissions {
  std::array<bool, 3> capital_at{};
  bool small_initial = false;
};

struct MonthMatch {
  MonthName name;
  double score = 0;  // A mean over the characters.
};

// An exact spelling in the earliest language, or else the name that the scores support best. None
// unless there are three or four characters and some name scores.
std::optional<MonthMatch> match_month_name(std::span<const char_candidate_type> chars,
                                           const Alphabet& alphabet,
                                           const language_flags_type& languages,
                                           const CasePermissions& permissions);

}  // namespace eqpx::textread
