// The error object that the kit's completion handlers and delegates carry beside a result, and
// the response of an HTTP request.
#pragma once

#include <string>

namespace webshell::kit {

struct ErrorObject {
  int code = 0;
  std::string localizedDescription;
};

struct UrlResponse {
  int statusCode = 0;  // the HTTP status
};

}  // namespace webshell::kit
