// The capture kit's table of error texts.
#pragma once

#include <string>

namespace webshell::kit {

class tvxError {
 public:
  virtual ~tvxError() = default;
  virtual std::string findErrMsg(int code) = 0;
  virtual std::string findErrDesc(int code) = 0;
};

}  // namespace webshell::kit
