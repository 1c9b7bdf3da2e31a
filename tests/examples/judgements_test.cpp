// What `capture cheque` prints or refuses of lines that the cheque renderer cannot draw: those
// with an amount field, whose symbol it has no glyph for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "examples/capture/code_line_judgement.h"

namespace {

check_info_type read_as(const std::string& line) {
  check_info_type info{};
  line.copy(info.text, sizeof info.text - 1);
  return info;
}

TEST(CodeLineJudgement, TakesTheOnUsFieldOnlyBeforeTheAmountField) {
  struct Case {
    const char* line;
    const char* refusal;  // Empty for a line printed.
  };
  const Case cases[] = {
      {"C123456780C 1234567P      /0000012345/", ""},
      {"C123456780C 1234567P 0101 /0000012345", ""},
      // The engine turns the cells between the on-us field and the amount field into spaces.
      {"C123456780C 1234567       /00001P2345/",
       "only part of a code line read: C123456780C 1234567       /00001P2345/ (no on-us field "
       "closed by its symbol P after the routing field)"},
      {"C123456780C 1234567/0000012345P/",
       "only part of a code line read: C123456780C 1234567/0000012345P/ (no on-us field closed by "
       "its symbol P after the routing field)"},
      // A routing number that the engine validates although its checksum fails.
      {"C000067895C 1234567P      /0000012345/", ""},
      {"C000067896C 1234567P      /0000012345/",
       "a code line read that cannot be trusted: C000067896C 1234567P      /0000012345/ (a routing "
       "number whose checksum does not hold)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(capture::refusal_of(read_as(c.line)), c.refusal) << c.line;
  }
}

}  // namespace
