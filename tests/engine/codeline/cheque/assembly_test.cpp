/*
 * Feeds strings of recognized characters to the code line assembly and checks the text, validity,
 * alternatives and confidences that come back. assemble() turns each character into a certain
 * reading, and a Doubt can replace one of them with a hesitant reading that has a second choice.
 * The tests can thus show when the assembly trims a line, when it takes the second choice, and
 * when it leaves the line invalid.
 */
#include "engine/codeline/cheque/assembly.h"

#include <gtest/gtest.h>

namespace eqpx::codeline {
namespace {

// A position at which the network hesitated.
struct Doubt {
  // A negative position means that no reading is in doubt.
  int position = -1;
  char second = 0;
  double best_score = 0.6;
  double second_score = 0.4;
};

check_info_type assemble(std::string_view read, Doubt doubt = {},
                         RoutingCheck check = RoutingCheck::kAba) {
  CodeLineChars chars;
  // Best and second choice are the same character, with scores of 1 and 0, so there is nothing
  // else to choose.
  for (char c : read) chars.push_back({{c, c, 1, 0, {}}, {}});
  if (doubt.position >= 0) {
    chars[doubt.position] = {
        {read[doubt.position], doubt.second, doubt.best_score, doubt.second_score, {}}, {}};
  }
  check_info_type info{};
  assemble_code_line(chars, check, info);
  return info;
}

TEST(CodeLineAssembly, FieldsAreFoundTrimmedAndValidated) {
  const std::string with_room = "C123456780C 1234567P           ";
  const struct {
    std::string read;
    std::string text;  // Empty where it is what was read.
    bool valid;
    Doubt doubt = {};
  } cases[] = {
      {"C123456780C 1234567P 0101", "", true},
      {"- 3 P001234P C123456780C 12P 1 / ", "P001234P C123456780C 12P", true},
      {"-7C123456780C12P", "7C123456780C12P", true},
      {"44P12345 C123456780C", "4P12345 C123456780C", true},
      {"C000067895C12P", "", true},
      {"C133456787C12P", "", false},  // The checksum holds, but there is no such district.
      {"C12345-780C12P", "", false},
      {"1234567P 0101 99", "", false},
      {"C12345678", "", false},
      {with_room + "/0000012500/ 1", with_room + "/0000012500/", true},
      {with_room + "/0000012500", "", true},
      {with_room + "/00000-2500/", "C123456780C 1234567P", false},
      {"0123456780C12P", "C123456780C12P", true, {0, 'C'}},
      {"C123456730C12P", "C123456780C12P", true, {8, '8'}},
      {"C123456730C12P", "C123456780C12P", true, {8, '8', 0.5, 0.05}},
      {"C123456730C12P", "", false, {8, '8', 1, 0.05}},  // A certain digit is never changed.
      {"C123456780C12P34P", "C123456780C12-34P", true, {13, '-'}},
      {"C123456780C12C34P", "C123456780C12034P", true, {13, '0'}},
      {"P123-4567C12P", "123-4567C12P", false},
      {"7 C12P99P123-567C12P", "C12P99P123-567C12P", false},
  };
  // By the ABA weights 3, 7, 1 the digits 123456780 sum to 150, a multiple of 10, while 123456730
  // gives 115. That is why the second choice 8 at position 8 repairs the latter, even with a score
  // of only 0.05, unless the first choice has a score of 1.
  for (const auto& test : cases) {
    const check_info_type info = assemble(test.read, test.doubt);
    EXPECT_EQ(info.text, test.text.empty() ? test.read : test.text);
    EXPECT_EQ(info.code_line_valid, test.valid) << test.read;
  }
}

TEST(CodeLineAssembly, TheKindOfCheckChoosesTheWeights) {
  EXPECT_EQ(assemble("C710000000C", {}, RoutingCheck::kLeadDigit).code_line_valid, 1);
  // The ABA weights give 3 * 7 + 7 * 1 = 28, which is no multiple of 10.
  EXPECT_EQ(assemble("C710000000C", {}, RoutingCheck::kAba).code_line_valid, 0);
  // The ABA sum here is 20, so it is the other kind of check that rejects these digits.
  EXPECT_EQ(assemble("C011000015C", {}, RoutingCheck::kLeadDigit).code_line_valid, 0);
}

TEST(CodeLineAssembly, TextsRunParallelAndFitTheRecord) {
  const check_info_type info = assemble("123", {1, '7', 0.7, 0.3});
  // A dot stands where there is no second choice, which keeps the positions in step with the text.
  EXPECT_STREQ(info.alternatives, ".7.");
  // The 4 matches the gap between the scores, 0.7 - 0.3, and not the best score. A gap of 1 shows
  // as 9, so each character takes one digit.
  EXPECT_STREQ(info.confidences, "949");
  // A longer line is cut to 129 characters.
  EXPECT_EQ(assemble(std::string(256, '1')).text, std::string(129, '1'));
}

}  // namespace
}  // namespace eqpx::codeline
