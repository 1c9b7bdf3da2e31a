// The tokens that bring in more: files of tokens, files of settings and single settings.
#pragma once

#include <string_view>

#include "engine/core/settings_store.h"

namespace eqpx {

// Replaces each "_LoadOperationsStringTokensFromFile_<path>" by that file's tokens, which are not
// searched for further files.
Status splice_token_files(String& commands);

// Applies "_LoadSettingsFromFile_", "_LoadInlineSetting_" and "_LoadSetting_" from left to right.
Status apply_settings_loaders(std::string_view commands, SettingsStore& store);

}  // namespace eqpx
