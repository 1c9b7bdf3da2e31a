#include <gtest/gtest.h>

#include "engine/api/process/line_alternatives.h"
#include "engine/records/results/stored_lists.h"

namespace eqpx {
namespace {

struct Reading {
  const char* label;
  const char* field_template;
  const char* text;
};

// Labels and texts of the front's lines once alternatives are merged.
std::vector<std::string> merged(std::initializer_list<Reading> readings) {
  SettingsStore store;
  text_line_list_type list;
  for (const auto& [label, field_template, text] : readings) {
    text_line_type& line = list.lines.emplace_back();
    line.label = label;
    line.field_template = field_template;
    line.net_index = 1;
    line.blank_dist_coe = 1;
    for (const char* c = text; *c; ++c) line.append_char(*c, 0.9);
  }
  CFindText_SaveResults(store, Bag::kFrontResults, std::move(list));
  merge_text_line_alternatives(store, PageSide::kFront);
  std::vector<std::string> lines;
  for (const text_line_type& line : CFindText_LoadResults(store, Bag::kFrontResults).lines) {
    lines.push_back(std::string(line.label) + "=" + std::string(line.text));
  }
  return lines;
}

using Lines = std::vector<std::string>;

constexpr char kFree[] = "1:9999[A-Z0-9 ]";
constexpr char kThreeDigits[] = "1:1[0-9]1:1[0-9]1:1[0-9]";

TEST(LineAlternatives, EachFieldKeepsOneLineInThePlaceOfItsFirst) {
  EXPECT_EQ(merged({{"DOB::1", kFree, "1990"}, {"DOB::2", kFree, "1990"}, {"NAME", kFree, "ADA"}}),
            (Lines{"DOB=1990", "NAME=ADA"}));
  EXPECT_EQ(merged({{"DOB::1", kFree, "1990"}}), Lines{"DOB=1990"});
  // Only the whole name makes a field.
  EXPECT_EQ(merged({{"ID::1", kFree, "7"}, {"IDX::2", kFree, "8"}}), (Lines{"ID=7", "IDX=8"}));
}

TEST(LineAlternatives, AFixedReadingCloseToAFreeOneReplacesIt) {
  const char* const fixed =
      "1:1[0-9]1:1[0-9]1:1[0-9]1:1[0-9]1:1[0-9]1:1[0-9]1:1[0-9]1:1[0-9]"
      "1:1[0-9]1:1[0-9]";
  // Two differences in ten characters are close; three are not.
  EXPECT_EQ(merged({{"N::1", kFree, "12345678OO"}, {"N::2", fixed, "1234567890"}}),
            Lines{"N=1234567890"});
  EXPECT_EQ(merged({{"N::1", kFree, "1234567OOO"}, {"N::2", fixed, "1234567890"}}),
            Lines{"N=1234567OOO"});
  // With one character more or less, the rest must match.
  EXPECT_EQ(merged({{"N::1", kFree, "1234567890"}, {"N::2", fixed, "12345678901"}}),
            Lines{"N=12345678901"});
}

TEST(LineAlternatives, AReadingTooShortForItsTemplateLoses) {
  EXPECT_EQ(merged({{"N::1", "1:1[A]", "A"}, {"N::2", kThreeDigits, "12"}}), Lines{"N=A"});
  EXPECT_EQ(merged({{"N::1", kThreeDigits, "12"}, {"N::2", "1:1[A]", "A"}}), Lines{"N=A"});
  // The shortest alternative of a template is what a reading needs.
  EXPECT_EQ(merged({{"N::1", kThreeDigits, "12"},
                    {"N::2", "1:1[a]1:1[b];1:1[c];1:1[d]1:1[e]1:1[f]", "c"}}),
            Lines{"N=c"});
}

}  // namespace
}  // namespace eqpx
