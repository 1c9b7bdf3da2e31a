// The detection library's one exception and the routine that logs and throws it.
//
// Every failure is raised through error(), which first writes one line to standard error and to
// the system log. Raise with the macros, which pass the function, file and line:
//
//   if (width < 1) XQPX_ERROR(kErrorBadArgument, "Unexpected consolidation type");
//   XQPX_CHECK(width > 0);
#pragma once

#include <exception>
#include <string>

namespace tavex::vel::core {

// The codes of the library's errors.
enum ErrorCode : int {
  kErrorAssertion = -215,   // a required condition does not hold; the description is its text
  kErrorImage = 1,          // an image or matrix could not be created or converted
  kErrorImageType = 2,      // the image has an unsupported type
  kErrorConfiguration = 3,  // the configuration is invalid
  kErrorInconsistent = 4,   // an argument or internal state is inconsistent
};

// Not a std::runtime_error: handlers for those alone do not see it.
class Exception : public std::exception {
 public:
  Exception() = default;
  Exception(int code, std::string description, std::string function, std::string file, int line);
  Exception(const Exception&) = default;
  ~Exception() override = default;

  const char* what() const noexcept override { return message.c_str(); }

  // "<file>:<line>: error: (<code>) <description> in function <function>\n", without the
  // " in function" part when the function has no name.
  void formatMessage();

  std::string message;
  int code = 0;
  std::string description;
  std::string function;
  std::string file;
  int line = 0;
};

// Text formatted as by printf.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// Logs the error and throws it.
[[noreturn]] void error(const Exception& exception);
[[noreturn]] void error(int code, const std::string& description, const char* function,
                        const char* file, int line);

// A process-wide switch for debugging: when set, every error passes a place where a debugger can
// stop before it is thrown. Returns the previous value.
bool setBreakOnError(bool value);

}  // namespace tavex::vel::core

#define XQPX_ERROR(code, description) \
  ::tavex::vel::core::error((code), (description), __func__, __FILE__, __LINE__)

// Raises kErrorAssertion, with the condition's text, unless it holds.
#define XQPX_CHECK(condition) XQPX_CHECK_AS(condition, #condition)
// The same with the text spelt out, where the formatting of the code must not change it.
#define XQPX_CHECK_AS(condition, text)                                       \
  do {                                                                       \
    if (!(condition)) XQPX_ERROR(::tavex::vel::core::kErrorAssertion, text); \
  } while (false)
