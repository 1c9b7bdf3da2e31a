/*
 * Checks Polish addresses, where postcode and town stand on one line and the street may follow
 * below. A dictionary hit confirms both at 0.95 and makes the result valid; otherwise patterns
 * split the line at 0.1.
 */
#include <gtest/gtest.h>

#include "tests/vel/validation/address/address_fixtures.h"

namespace tavex::vel::validation {
namespace {

TEST(PLAddress, TheDictionaryConfirmsPostcodeAndTown) {
  bool isValid = false;
  // WARSZAVA is one letter off its entry and still gains full trust. The dash line gives no output
  // but keeps its number, so the town is on L1.
  EXPECT_EQ(outputsOf(addressIn("POL", {"-", "00-950 WARSZAVA"}), {}, &isValid),
            (Texts{"City=WARSZAWA@0.95#L1", "Zip=00-950@0.95#L1"}));
  EXPECT_TRUE(isValid);
  // Text before the postcode is dropped before the look-up; the lines below are the street.
  EXPECT_EQ(outputsOf(addressIn("PL", {"ADRES 00-950 WARSZAWA", "UL. PROSTA 1", "-", "M. 2"}), {},
                      &isValid),
            (Texts{"Address=UL. PROSTA 1 M. 2@0.1#L1", "AddressLine1=UL. PROSTA 1@0.1#L1",
                   "AddressLine2=M. 2#L3", "City=WARSZAWA@0.95#L0", "Zip=00-950@0.95#L0"}));
  EXPECT_TRUE(isValid);
}

TEST(PLAddress, WithoutAHitThePatternsSplit) {
  const std::vector<std::pair<std::string, Texts>> cases = {
      {"00 950 KRAKOW", {"City=KRAKOW@0.1#L0", "Zip=00 950@0.1#L0"}},
      {"00950 KRAKOW", {"City=KRAKOW@0.1#L0", "Zip=00950@0.1#L0"}},
      {"NOWY SACZ", {"City=SACZ@0.1#L0", "Zip=NOWY@0.1#L0"}},
      {"WARSZAWA", {"City=WARSZAWA@0.1#L0", "Zip=@0.1#L0"}},
  };
  // The postcode keeps its printed form, with a blank or without a hyphen. A lone word is the
  // town, and Zip is then written empty.
  for (const auto& [line, outputs] : cases) {
    bool isValid = true;
    EXPECT_EQ(outputsOf(addressIn("PL", {line}), {}, &isValid), outputs) << line;
    EXPECT_FALSE(isValid);
  }
  EXPECT_EQ(outputsOf(addressIn("PL", {})), Texts{});
}

}  // namespace
}  // namespace tavex::vel::validation
