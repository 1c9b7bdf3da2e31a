// Conversions between wide text and UTF-8, in its original form of up to six bytes a character.

#include <bit>
#include <cstdint>

#include "jnx/utilities/io.h"

namespace tavex::jnx::utilities {
namespace {

constexpr wchar_t kUndecodable = 0x80;
constexpr int kLongestDecoded = 5;  // Bytes.
constexpr int kBitsPerContinuation = 6;

}  // namespace

wchar_t fromUTF8_internal_char(const char** cursor) {
  const auto lead = static_cast<uint8_t>(*(*cursor)++);
  // The leading 1 bits give the length of the sequence: 0xC3 is 11000011 and starts two bytes, an
  // ASCII byte has none.
  const int length = std::countl_one(lead);
  if (length == 0) return lead;
  // A single leading 1 bit marks a continuation byte without its lead. Only this byte is consumed,
  // so decoding resumes at the next one.
  if (length == 1 || length > kLongestDecoded) return kUndecodable;

  // Keeps the value bits of the lead. For 0xC3 0xA9 that is 3, and the loop makes it 3 << 6 |
  // 0x29, which is 0xE9.
  uint32_t character = lead & (0x7F >> length);
  for (int i = 0; i < length - 1; ++i) {
    const auto next = static_cast<uint8_t>((*cursor)[i]);
    // The terminating zero fails this test too, so a sequence cut short is not read past its end.
    if ((next & 0xC0) != 0x80) return kUndecodable;
    character = character << kBitsPerContinuation | (next & 0x3F);
  }
  *cursor += length - 1;
  return static_cast<wchar_t>(character);
}

void toUTF8_internal_char(wchar_t character, std::string& bytes) {
  // Negative values take this path as well, so what remains has 8 to 31 bits and needs one to five
  // continuation bytes.
  if (static_cast<int32_t>(character) <= 0x7F) {
    bytes += static_cast<char>(character);
    return;
  }
  const auto code = static_cast<uint32_t>(character);
  // With n continuation bytes a sequence carries 5n + 6 bits.
  const int continuations = (static_cast<int>(std::bit_width(code)) - 2) / 5;
  int shift = continuations * kBitsPerContinuation;
  // The shifted constant leaves one more leading 1 bit in the low byte than there are
  // continuations. For 0x20AC, 14 bits wide, there are two: the lead is 0xE0 | 0x2, and 0x82 and
  // 0xAC follow.
  bytes += static_cast<char>(0xFF80 >> continuations | code >> shift);
  while (shift > 0) {
    shift -= kBitsPerContinuation;
    bytes += static_cast<char>(0x80 | (code >> shift & 0x3F));
  }
}

std::wstring fromUTF8_internal(const std::string& bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  // A zero byte inside the string ends the text as well.
  for (const char* cursor = bytes.c_str(); *cursor != '\0';) {
    text += fromUTF8_internal_char(&cursor);
  }
  return text;
}

std::string toUTF8_internal(const std::wstring& text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (wchar_t character : text) toUTF8_internal_char(character, bytes);
  return bytes;
}

std::string Io::toUTF8(const std::wstring& text) { return toUTF8_internal(text); }

std::wstring Io::fromUTF8(const std::string& bytes) { return fromUTF8_internal(bytes); }

}  // namespace tavex::jnx::utilities
