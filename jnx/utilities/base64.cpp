// Base64, and the scrambler of stored texts that is built on it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "jnx/utilities/io.h"

namespace tavex::jnx::utilities {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineLength = 75;

constexpr std::string_view kScrambleKey = DOCSIGHT_SCRAMBLE_KEY;
static_assert(kScrambleKey.size() == 32);

// The 6-bit value of each character; negative outside the alphabet.
constexpr auto kValues = [] {
  std::array<int8_t, 256> values{};
  values.fill(-1);
  for (size_t i = 0; i < kAlphabet.size(); ++i) {
    values[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  }
  return values;
}();

// The four characters of one to three bytes.
std::array<char, 4> encodeGroup(const char* bytes, size_t count) {
  uint32_t bits = 0;
  for (size_t i = 0; i < count; ++i) bits |= static_cast<uint8_t>(bytes[i]) << (16 - 8 * i);
  std::array<char, 4> group = {'=', '=', '=', '='};
  for (size_t i = 0; i <= count; ++i) group[i] = kAlphabet[bits >> (18 - 6 * i) & 0x3F];
  return group;
}

template <class Bytes>
void decodeInto(std::string_view text, Bytes& bytes) {
  bytes.clear();
  bytes.reserve(text.size() / 4 * 3 + 2);
  uint32_t bits = 0;
  int pending = 0;
  for (char character : text) {
    if (character == '\n') continue;
    const int value = kValues[static_cast<uint8_t>(character)];
    if (value < 0) break;
    bits = bits << 6 | value;
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      bytes.push_back(static_cast<char>(bits >> pending));
    }
  }
}

// Its own inverse.
std::string scrambled(std::string bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= kScrambleKey[i % kScrambleKey.size()];
  return bytes;
}

}  // namespace

std::string Io::base64_encode(const char* bytes, size_t length) {
  const size_t characters = 4 * length / 3;
  std::string text;
  text.reserve(characters + (characters + 4) / kLineLength + 4);
  size_t column = 0;
  for (size_t start = 0; start < length; start += 3) {
    const size_t count = std::min<size_t>(3, length - start);
    for (char character : encodeGroup(bytes + start, count)) {
      text += character;
      // A padded last group always stays on its line.
      if (count == 3 && ++column % kLineLength == 0) text += '\n';
    }
  }
  return text;
}

std::string Io::base64_decode(const char* text, size_t length) {
  std::string bytes;
  decodeInto({text, length}, bytes);
  return bytes;
}

void Io::base64_decode(const char* text, size_t length, std::vector<char>& bytes) {
  decodeInto({text, length}, bytes);
}

std::string Io::encrypt(const char* bytes, size_t length) {
  return base64_encode(scrambled({bytes, bytes + length}).data(), length);
}

std::string Io::encrypt(const std::string& bytes) { return encrypt(bytes.data(), bytes.size()); }

std::string Io::decrypt(const char* text, size_t length) {
  return scrambled(base64_decode(text, length));
}

std::string Io::decrypt(const std::string& text) { return decrypt(text.data(), text.size()); }

}  // namespace tavex::jnx::utilities
