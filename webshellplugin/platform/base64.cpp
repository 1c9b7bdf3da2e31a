/*
 * Turns bytes into base64 text and back, taking three bytes to four characters at a time. Encoding
 * picks characters straight from the alphabet, while decoding uses four tables, one for each
 * position in a group, built from that same alphabet. Decoding does not stop at a bad character:
 * the looked-up groups are gathered into one word, whose flag bit is tested once after the last
 * group, before the bytes are handed out.
 */
#include "webshellplugin/platform/base64.h"

#include <array>

namespace webshell::platform {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint32_t kInvalidBit = 1u << 24;

// The sextet of each character moved to its place in a group of four, so that a group decodes as
// four lookups and three ors; characters outside the alphabet set a bit above the 24 data bits.
constexpr std::array<std::uint32_t, 256> decodingTable(int shift) {
  std::array<std::uint32_t, 256> table{};
  table.fill(kInvalidBit);
  for (std::uint32_t i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = i << shift;
  return table;
}

constexpr std::array<std::uint32_t, 256> kFirst = decodingTable(18);
constexpr std::array<std::uint32_t, 256> kSecond = decodingTable(12);
constexpr std::array<std::uint32_t, 256> kThird = decodingTable(6);
constexpr std::array<std::uint32_t, 256> kFourth = decodingTable(0);

std::uint32_t decodeGroup(const char* in) {
  const auto at = [&](int i) { return static_cast<unsigned char>(in[i]); };
  return kFirst[at(0)] | kSecond[at(1)] | kThird[at(2)] | kFourth[at(3)];
}

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
  // Rounded up to whole groups and filled with "=", so the padding is in place before the tail is
  // written: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, of which the last two stay "=".
  std::string text((bytes.size() + 2) / 3 * 4, '=');
  char* out = text.data();
  const std::uint8_t* in = bytes.data();
  std::size_t whole = bytes.size() / 3;
  for (std::size_t i = 0; i < whole; ++i, in += 3, out += 4) {
    const std::uint32_t triple = in[0] << 16 | in[1] << 8 | in[2];
    out[0] = kAlphabet[triple >> 18];
    out[1] = kAlphabet[(triple >> 12) & 63];
    out[2] = kAlphabet[(triple >> 6) & 63];
    out[3] = kAlphabet[triple & 63];
  }
  const std::size_t rest = bytes.size() - whole * 3;
  if (rest) {
    const std::uint32_t triple = in[0] << 16 | (rest == 2 ? in[1] << 8 : 0);
    out[0] = kAlphabet[triple >> 18];
    out[1] = kAlphabet[(triple >> 12) & 63];
    if (rest == 2) out[2] = kAlphabet[(triple >> 6) & 63];
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
  if (text.size() % 4) return std::nullopt;
  if (text.empty()) return std::vector<std::uint8_t>();
  // The length is at least 4 here, so looking two characters back stays inside the text.
  const std::size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 - padding);
  const std::size_t whole = text.size() / 4 - 1;  // the last group may hold padding
  const char* in = text.data();
  std::uint8_t* out = bytes.data();
  std::uint32_t invalid = 0;
  for (std::size_t group = 0; group < whole; ++group, in += 4, out += 3) {
    const std::uint32_t triple = decodeGroup(in);
    invalid |= triple;
    out[0] = static_cast<std::uint8_t>(triple >> 16);
    out[1] = static_cast<std::uint8_t>(triple >> 8);
    out[2] = static_cast<std::uint8_t>(triple);
  }
  // Padding is swapped for "A", whose sextet is 0, so that it passes the lookup: "TQ==" is read as
  // "TQAA", 0x4D0000, and only the top byte is kept. Any other "=" stays as it is and sets the
  // invalid bit, as in "ab=c".
  char last[4] = {in[0], in[1], padding == 2 ? 'A' : in[2], padding ? 'A' : in[3]};
  const std::uint32_t triple = decodeGroup(last);
  invalid |= triple;
  if (invalid & kInvalidBit) return std::nullopt;  // Outside the alphabet, or "=" before the end.
  for (std::size_t i = 0; i < 3 - padding; ++i)
    *out++ = static_cast<std::uint8_t>(triple >> (16 - 8 * i));
  return bytes;
}

}  // namespace webshell::platform
