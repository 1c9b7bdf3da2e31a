#include "webshellplugin/platform/base64.h"

#include <array>

namespace webshell::platform {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xff;

constexpr std::array<std::uint8_t, 256> decodingTable() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kInvalid);
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}

constexpr std::array<std::uint8_t, 256> kDecoding = decodingTable();

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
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
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 - padding);
  const std::size_t groups = text.size() / 4;
  const char* in = text.data();
  std::uint8_t* out = bytes.data();
  for (std::size_t group = 0; group < groups; ++group, in += 4) {
    const bool last = group + 1 == groups;
    const std::size_t given = last ? 4 - padding : 4;
    std::uint32_t quad = 0;
    std::uint8_t seen = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const std::uint8_t sextet = i < given ? kDecoding[static_cast<unsigned char>(in[i])] : 0;
      seen |= sextet;
      quad = quad << 6 | (sextet & 63);
    }
    if (seen & 0x80) return std::nullopt;  // Outside the alphabet, or "=" before the end.
    const std::size_t produced = given - 1;
    for (std::size_t i = 0; i < produced; ++i)
      *out++ = static_cast<std::uint8_t>(quad >> (16 - 8 * i));
  }
  return bytes;
}

}  // namespace webshell::platform
