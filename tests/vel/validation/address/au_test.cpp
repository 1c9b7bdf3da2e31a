#include <gtest/gtest.h>

#include "tests/vel/validation/address/address_fixtures.h"

namespace tavex::vel::validation {
namespace {

Texts australian(const Texts& lines) { return addressIn("AUS", lines); }

TEST(AUAddress, SplitsTheSuburbLine) {
  bool isValid = false;
  // City, state and postcode are copies of the suburb line that keep its confidence.
  EXPECT_EQ(outputsOf(australian({"12 GEORGE ST", "SYDNEY NSW 2000@0.8"}), {}, &isValid),
            (Texts{"Address=12 GEORGE ST#L0", "AddressLine1=12 GEORGE ST#L0", "City=SYDNEY@0.8#L1",
                   "State=NSW@0.8#L1", "Zip=2000@0.8#L1"}));
  EXPECT_TRUE(isValid);
  // A state in lower case is found only by the loose pattern, and it keeps the confidence too.
  EXPECT_EQ(outputsOf(australian({"12 GEORGE ST", "Sydney nsw 2000@0.8"})),
            (Texts{"Address=12 GEORGE ST#L0", "AddressLine1=12 GEORGE ST#L0", "City=SYDNEY@0.8#L1",
                   "State=nsw@0.8#L1", "Zip=2000@0.8#L1"}));
  // By tokens from the end: a country behind the postcode goes, and a known state gives way to
  // a state code.
  EXPECT_EQ(outputsOf(australian({"1 A ST", "SYDNEY NSW 2000 AUSTRALIA"})),
            (Texts{"Address=1 A ST#L0", "AddressLine1=1 A ST#L0", "City=SYDNEY#L1", "State=NSW#L1",
                   "Zip=2000#L1"}));
  EXPECT_EQ(outputsOf(australian({"1 A ST", "NSW 2000"})),
            (Texts{"Address=1 A ST#L0", "AddressLine1=1 A ST#L0", "City=NSW#L1", "Zip=2000#L1"}));
  EXPECT_EQ(outputsOf(australian({"5 SMITH ST,PERTH WA 6000"})),
            (Texts{"Address=5 SMITH ST#L0", "AddressLine1=5 SMITH ST#L0", "City=PERTH#L0",
                   "State=WA#L0", "Zip=6000#L0"}));
}

TEST(AUAddress, RepairsTheStreetLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"12 OLD MAIN", "12 OLD MAIN"},
      {"12 OLD MAIN 5T", "12 OLD MAIN ST"},
      {"1ST AVE", "1ST AVE"},
      {"1O2 QUEEN ST", "102 QUEEN ST"},
      {"12A K1NG ST", "12A KING ST"},
      {"4 1/2 MAIN ST", "4 1/2 MAIN ST"},
      {"123MAIN ST", "123 MAIN ST"},
      {"7 N OAK DRIV", "7 N OAK DRIVE"},
      {"ST", "ST"},
  };
  for (const auto& [street, rebuilt] : cases) {
    EXPECT_EQ(outputsOf(australian({street, "SYDNEY NSW 2000"}))[1],
              "AddressLine1=" + rebuilt + "#L0")
        << street;
  }
}

TEST(AUAddress, KeepsAUnitLineInItsPlace) {
  EXPECT_EQ(outputsOf(australian({"10 PITT ST", "UNIT 5", "SYDNEY NSW 2000"})),
            (Texts{"Address=10 PITT ST UNIT 5#L0", "AddressLine1=10 PITT ST#L0",
                   "AddressLine2=UNIT 5#L1", "City=SYDNEY#L2", "State=NSW#L2", "Zip=2000#L2"}));
  EXPECT_EQ(outputsOf(australian({"UNOT 5", "10 PITT ST", "SYDNEY NSW 2000"})),
            (Texts{"Address=UNIT 5 10 PITT ST#L0", "AddressLine1=UNIT 5#L0",
                   "AddressLine2=10 PITT ST#L1", "City=SYDNEY#L2", "State=NSW#L2", "Zip=2000#L2"}));
  EXPECT_EQ(outputsOf(australian({"C/O SMITH", "10 PITT ST", "SYDNEY NSW 2000"}))[1],
            "AddressLine1=10 PITT ST#L0");
}

}  // namespace
}  // namespace tavex::vel::validation
