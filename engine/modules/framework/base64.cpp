#include "engine/modules/framework/base64.h"

namespace eqpx {
namespace {

constexpr int kBitsPerChar = 6;

char digit_for(unsigned bits) {
  return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[bits & 0x3F];
}

}  // namespace

void b64_encode_chunk(std::string_view bytes, b64_encoder_state& state, String& text) {
  for (const char byte : bytes) {
    state.pending = state.pending << 8 | static_cast<uint8_t>(byte);
    state.pending_bits += 8;
    while (state.pending_bits >= kBitsPerChar) {
      state.pending_bits -= kBitsPerChar;
      text += digit_for(state.pending >> state.pending_bits);
    }
  }
}

void b64_encode_finish(const b64_encoder_state& state, String& text) {
  if (state.pending_bits == 0) return;
  const int missing_bits = kBitsPerChar - state.pending_bits;
  text += digit_for(state.pending << missing_bits);
  text.append(missing_bits / 2, '=');
}

String b64_encode(std::string_view bytes) {
  b64_encoder_state state;
  String text;
  b64_encode_chunk(bytes, state, text);
  b64_encode_finish(state, text);
  return text;
}

}  // namespace eqpx
