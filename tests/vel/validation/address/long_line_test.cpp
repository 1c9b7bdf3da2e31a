#include <gtest/gtest.h>

#include <chrono>

#include "tests/vel/validation/address/address_fixtures.h"

namespace tavex::vel::validation {
namespace {

// Instrumented builds run many times slower; there the test holds the result, not the time.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr auto kTimeLimit = std::chrono::seconds(60);
#else
constexpr auto kTimeLimit = std::chrono::seconds(1);
#endif

// A line of that length ends in a result or in the pattern's error, never in a stack overflow,
// and soon.
TEST(LongAddressLine, GivesAResultOrAnErrorWithinASecond) {
  std::string street;
  while (street.size() < 100'000) street += "12 MAIN ST, ";
  street.resize(100'000);
  for (const std::string& line : {street, std::string(100'000, 'A')}) {
    for (const char* code : {"US", "MX", "GB"}) {
      const auto start = std::chrono::steady_clock::now();
      try {
        outputsOf(addressIn(code, {line}));
      } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The value is too long for the regular expression.") << code;
      }
      EXPECT_LT(std::chrono::steady_clock::now() - start, kTimeLimit) << code;
    }
  }
}

}  // namespace
}  // namespace tavex::vel::validation
