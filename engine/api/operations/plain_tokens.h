// The tokens that switch processing steps on and give their parameters.
#pragma once

#include <string_view>

#include "engine/api/operations/token_context.h"

namespace eqpx {

// Writes the settings that every call has, then those of each token present. The first bad value
// ends it.
Status apply_plain_tokens(TokenContext& context);

bool is_plain_token(std::string_view text);

}  // namespace eqpx
