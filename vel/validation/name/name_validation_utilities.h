// The word lists of personal names, and the test of a finished name part. Case never matters.
#pragma once

#include <string_view>

namespace tavex::vel::validation::NameValidationUtilities {

// "MR", "MRS" and the like.
bool getIsTitle(std::wstring_view word, bool isLatinAmerica);
// "JR", "III" and the like.
bool getIsSuffix(std::wstring_view word, bool isLatinAmerica);
// The particles of surnames: "DE", "VAN" and the like.
bool getIsPrefix(std::wstring_view word);

// Only spaces and letters that have an upper case: no hyphen and no apostrophe.
bool getIsPotentiallyValid(std::wstring_view value, bool isOptional);

}  // namespace tavex::vel::validation::NameValidationUtilities
