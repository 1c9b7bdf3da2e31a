// The Mexican states: their names, the abbreviations and spellings that stand for them, and one
// process-wide fuzzy dictionary of the names.
#pragma once

#include <map>
#include <set>
#include <string>

#include "vel/database/fuzzy_match/fast.h"

namespace tavex::vel::validation {

// The 32 names, in capitals without accents; "DIF" is the federal district.
extern const std::set<std::wstring> MEXICAN_STATES;
// Abbreviation or customary spelling -> name, by exact key.
extern const std::map<std::wstring, std::wstring> MEXICAN_STATE_ABBREVIATIONS;

// The names as a dictionary, built on first use from any thread and only read after that.
const database::fuzzy_match::Fast& mexicanStateDictionary();

}  // namespace tavex::vel::validation
