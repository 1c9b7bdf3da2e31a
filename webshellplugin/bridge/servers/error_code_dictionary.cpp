#include "webshellplugin/bridge/servers/error_code_dictionary.h"

#include "webshellplugin/platform/http_status.h"

namespace webshell::bridge {

namespace {

int statusOf(const std::optional<kit::UrlResponse>& response) {
  return response ? response->statusCode : 0;
}

// The length of the UTF-8 sequence that begins at `at`, or 0 when none does.
std::size_t sequenceLength(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  const std::uint8_t lead = bytes[at];
  std::size_t length;
  std::uint32_t minimum;
  std::uint32_t code;
  if (lead < 0x80) return 1;
  if ((lead & 0xe0) == 0xc0) {
    length = 2, minimum = 0x80, code = lead & 0x1f;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3, minimum = 0x800, code = lead & 0x0f;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4, minimum = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((bytes[at + i] & 0xc0) != 0x80) return 0;
    code = code << 6 | (bytes[at + i] & 0x3f);
  }
  const bool surrogate = code >= 0xd800 && code <= 0xdfff;
  return code < minimum || code > 0x10ffff || surrogate ? 0 : length;
}

}  // namespace

std::string utf8Text(const std::vector<std::uint8_t>& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequenceLength(bytes, at);
    if (length == 0) return {};
    at += length;
  }
  return std::string(bytes.begin(), bytes.end());
}

host::Dictionary getErrorDictionary(const kit::ErrorObject& error) {
  return {{"ErrorCode", error.code}, {"ErrorDesc", error.localizedDescription}};
}

host::Dictionary httpStatusDictionary(const std::optional<kit::UrlResponse>& response) {
  const int status = statusOf(response);
  return {{"ErrorCode", status}, {"ErrorDesc", platform::httpStatusPhrase(status)}};
}

host::Dictionary errorDataDictionary(const std::optional<kit::UrlResponse>& response,
                                     const std::vector<std::uint8_t>& errorData) {
  return {{"ErrorCode", statusOf(response)}, {"ErrorDesc", utf8Text(errorData)}};
}

}  // namespace webshell::bridge
