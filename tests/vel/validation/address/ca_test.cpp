#include <gtest/gtest.h>

#include "tests/vel/validation/address/address_fixtures.h"

namespace tavex::vel::validation {
namespace {

TEST(CAAddress, FindsTheCityLineAmongTheFilledLines) {
  bool isValid = true;
  const Texts torontoFromL1 = {"Address=123 MAIN ST@0.1#L0", "AddressLine1=123 MAIN ST@0.1#L0",
                               "City=TORONTO@0.1#L1", "State=ON@0.1#L1", "Zip=M5V3L9@0.1#L1"};
  // A postal code on its own line joins the line above.
  EXPECT_EQ(outputsOf(addressIn("CA", {"123 MAIN ST", "TORONTO ON", "M5V 3L9"}), {}, &isValid),
            (Texts{"Address=123 MAIN ST@0.1#L0", "AddressLine1=123 MAIN ST@0.1#L0",
                   "City=TORONTO@0.1#L1", "State=ON@0.1#L1", "Zip=M5V3L9@0.1#L2"}));
  EXPECT_FALSE(isValid);
  // A line without a digit is no postal code, but noise below a complete city line.
  EXPECT_EQ(outputsOf(addressIn("CAN", {"123 MAIN ST", "TORONTO ON M5V 3L9", "CANADA"})),
            torontoFromL1);
  EXPECT_EQ(outputsOf(addressIn("CA", {"123 MAIN ST", "TORONTO (ON) M5V 3L9", "REF 12345"})),
            torontoFromL1);
  // Parts come from the lines that the document has.
  EXPECT_EQ(outputsOf(addressIn("CA", {"-", "123 MAIN ST", "-", "TORONTO ON M5V3L9"})),
            (Texts{"Address=123 MAIN ST@0.1#L1", "AddressLine1=123 MAIN ST@0.1#L1",
                   "City=TORONTO@0.1#L3", "State=ON@0.1#L3", "Zip=M5V3L9@0.1#L3"}));
  EXPECT_EQ(outputsOf(addressIn("CA", {"OTTAWA ON K1A OB1"})),
            (Texts{"City=OTTAWA@0.1#L0", "State=ON@0.1#L0", "Zip=K1A0B1@0.1#L0"}));
  // At most three street lines, joined over their united rectangles.
  EXPECT_EQ(
      outputsOf(addressIn("CA", {"A", "B", "C", "D", "HULL QC J8X 3X7"})),
      (Texts{"Address=A B C@0.1#L0", "AddressLine1=A@0.1#L0", "AddressLine2=B@0.1#L1",
             "AddressLine3=C@0.1#L2", "City=HULL@0.1#L4", "State=QC@0.1#L4", "Zip=J8X3X7@0.1#L4"}));
}

TEST(CAAddress, SplitsTheCityLineByPatternOrTokens) {
  const std::vector<std::pair<std::string, Texts>> cases = {
      // The province code needs no separator before it, so the city is empty.
      {"ON M5V 3L9", {"City=@0.1#L0", "State=ON@0.1#L0", "Zip=M5V3L9@0.1#L0"}},
      {"NT X1A 2P3", {"State=NT@0.1#L0", "Zip=X1A2P3@0.1#L0"}},
      {"TORONTO ON", {"City=TORONTO@0.1#L0", "State=ON@0.1#L0"}},
      {"TORONTOON M5V 3L9", {"City=TORONTO@0.1#L0", "State=ON@0.1#L0", "Zip=M5V3L9@0.1#L0"}},
      {"TORONTO, ON M5V", {"City=TORONTO@0.1#L0", "State=ON@0.1#L0", "Zip=M5V@0.1#L0"}},
      {"TORONTO ON M5V 3L9 X", {"City=TORONTO ON M5V 3L9 X@0.1#L0"}},
      {"HULL QC HOH 0H0", {"City=HULL@0.1#L0", "State=QC@0.1#L0", "Zip=H0H0H0@0.1#L0"}},
  };
  for (const auto& [line, parts] : cases) {
    EXPECT_EQ(outputsOf(addressIn("CA", {line})), parts) << line;
  }
}

TEST(CAAddress, TheDictionaryConfirmsCityProvinceAndHalfTheCode) {
  const test_support::ZipEntries cities = {{"d/CA.txt", "TORONTO, ON M5V\n"}};
  static const std::string archive = archiveOf("ca_cities", cities);
  EXPECT_EQ(outputsOf(addressIn("CA", {"1 KING ST", "TORONTO ON M5V 3L9"}),
                      {{"CityDatabaseFile", archive}}),
            (Texts{"Address=1 KING ST@0.1#L0", "AddressLine1=1 KING ST@0.1#L0",
                   "City=TORONTO@0.95#L1", "State=ON@0.95#L1", "Zip=M5V3L9@0.95#L1"}));
}

TEST(BRAddress, LeavesTheRecordAsItCame) {
  bool isValid = true;
  EXPECT_EQ(outputsOf(addressIn("BR", {"RUA A 1", "SAO PAULO SP"}), {}, &isValid), Texts{});
  EXPECT_FALSE(isValid);
}

}  // namespace
}  // namespace tavex::vel::validation
