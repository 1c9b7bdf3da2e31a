// The platform's short phrase for an HTTP status code, in lower case ("not found").
#pragma once

#include <string>

namespace webshell::platform {

std::string httpStatusPhrase(int statusCode);

}  // namespace webshell::platform
