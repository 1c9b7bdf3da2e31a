// The files that an operations string can name: settings, and further tokens.
#pragma once

#include <string_view>

#include "engine/api/operations/setting_syntax.h"

namespace eqpx {

// Loads the section "ZUNTAB" and, unless `process_id` is empty, the section "ZUNTAB_<process_id>".
// kFileOpen if the file cannot be read. Settings before a malformed one stay in the store.
Status load_settings_file(SettingsStore& store, Bag bag, Notation notation, std::string_view path,
                          std::string_view process_id);

// Joins the values in the section "OPERATIONS_STRING_TOKENS". kOperationsString if the file cannot
// be read, has another entry there, or holds 1000 characters of tokens.
Status read_token_file(Notation notation, std::string_view path, String& tokens);

}  // namespace eqpx
