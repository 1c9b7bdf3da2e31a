// Base64 text (RFC 4648) with padding and without line breaks.

#pragma once

#include <string_view>

#include "engine/core/memory.h"

namespace eqpx {

// What is carried from one chunk to the next. A new state starts a new text.
struct b64_encoder_state {
  unsigned pending = 0;
  int pending_bits = 0;
};

// Append to `text`. Where the bytes are split into chunks makes no difference.
void b64_encode_chunk(std::string_view bytes, b64_encoder_state& state, String& text);
void b64_encode_finish(const b64_encoder_state& state, String& text);

String b64_encode(std::string_view bytes);

}  // namespace eqpx
