// The {"ErrorCode", "ErrorDesc"} answers of server, on-device and quick extraction, which differ
// from the kit's {"ErrorMsg", "ErrorDesc"}: from an error object, from an HTTP status with the
// platform's phrase for it, and from an HTTP status with the error data the server sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "webshellplugin/host/value.h"
#include "webshellplugin/kit/error_object.h"

namespace webshell::bridge {

host::Dictionary getErrorDictionary(const kit::ErrorObject& error);
host::Dictionary httpStatusDictionary(const std::optional<kit::UrlResponse>& response);
host::Dictionary errorDataDictionary(const std::optional<kit::UrlResponse>& response,
                                     const std::vector<std::uint8_t>& errorData);

// The bytes as UTF-8 text; the empty text when they are not UTF-8.
std::string utf8Text(const std::vector<std::uint8_t>& bytes);

}  // namespace webshell::bridge
