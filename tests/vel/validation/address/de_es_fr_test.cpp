/*
 * Checks three layouts that differ in where the town line stands: first in Germany, last in Spain
 * above an optional province, and last in France above an optional country name. The tests compare
 * complete output lists without dictionaries, where each confidence is at most 0.1 and reflects
 * position alone. The German and Spanish tests add a run with a dictionary to show how a hit
 * raises the confidence and makes the address valid.
 */
#include <gtest/gtest.h>

#include "tests/vel/validation/address/address_fixtures.h"

namespace tavex::vel::validation {
namespace {

TEST(DEAddress, TheTownLineComesFirstAndTheStreetReadsUpwards) {
  bool isValid = false;
  const Texts lines = {"-", "10115 BERLIN", "INVALIDENSTRASSE 44"};
  // The absent L0 is skipped, so the town line is the first line present, L1. With the default
  // dictionaries the hit lifts City and Zip to 0.95, while the street stays at 0.1.
  EXPECT_EQ(outputsOf(addressIn("DEU", lines), {}, &isValid),
            (Texts{"Address=INVALIDENSTRASSE 44@0.1#L2", "AddressLine1=INVALIDENSTRASSE 44@0.1#L2",
                   "City=BERLIN@0.95#L1", "Zip=10115@0.95#L1"}));
  EXPECT_TRUE(isValid);
  // The same lines without dictionaries split alike, but the verdict turns. The variable is still
  // true from the run above, so false must have been written.
  EXPECT_EQ(outputsOf(addressIn("DE", lines), kWithoutDictionaries, &isValid),
            (Texts{"Address=INVALIDENSTRASSE 44@0.1#L2", "AddressLine1=INVALIDENSTRASSE 44@0.1#L2",
                   "City=BERLIN@0.1#L1", "Zip=10115@0.1#L1"}));
  EXPECT_FALSE(isValid);
  // The lines below the town are taken from the bottom up: L2 becomes AddressLine1 and L1 becomes
  // AddressLine2.
  EXPECT_EQ(
      outputsOf(addressIn("DE", {"10115 BERLIN", "INVALIDENSTRASSE 44", "HINTERHAUS"}),
                kWithoutDictionaries),
      // Address spans both lines, so its left edge is that of line 1.
      (Texts{"Address=HINTERHAUS INVALIDENSTRASSE 44@0.1#L1", "AddressLine1=HINTERHAUS@0.1#L2",
             "AddressLine2=INVALIDENSTRASSE 44#L1", "City=BERLIN@0.1#L0", "Zip=10115@0.1#L0"}));
  // The split goes by the blank and not by digits, so the first word lands in Zip.
  EXPECT_EQ(outputsOf(addressIn("DE", {"BERLIN MITTE"}), kWithoutDictionaries),
            (Texts{"City=MITTE@0.1#L0", "Zip=BERLIN@0.1#L0"}));
}

TEST(ESAddress, TheTownLineComesLastAboveTheProvince) {
  // The last line is taken as the province if there is a line above it. A single letter such as M
  // still takes up that place, so the town stays on L1, but no State is written.
  const std::vector<std::pair<Texts, Texts>> cases = {
      {{"CALLE MAYOR 1", "28013 MADRID", "MADRID"},
       {"Address=CALLE MAYOR 1@0.1#L0", "AddressLine1=CALLE MAYOR 1@0.1#L0",
        "City=28013 MADRID@0.1#L1", "State=MADRID@0.1#L2", "Zip=@0.1#L1"}},
      {{"CALLE MAYOR 1", "28013 MADRID", "M"},
       {"Address=CALLE MAYOR 1@0.1#L0", "AddressLine1=CALLE MAYOR 1@0.1#L0",
        "City=28013 MADRID@0.1#L1", "Zip=@0.1#L1"}},
      {{"MADRID"}, {"City=MADRID@0.1#L0", "Zip=@0.1#L0"}},
  };
  for (const auto& [lines, outputs] : cases) {
    EXPECT_EQ(outputsOf(addressIn("ESP", lines), kWithoutDictionaries), outputs);
  }
  static const std::string archive = archiveOf("es_cities", {{"d/ES.txt", "SEVILLA\n"}});
  bool isValid = false;
  // The misspelt SEVILA is replaced by the dictionary's SEVILLA. As City is the last output,
  // neither State nor Zip was written.
  EXPECT_EQ(outputsOf(addressIn("ES", {"CALLE SIERPES 1", "SEVILA"}),
                      {{"CityDatabaseFile", archive}}, &isValid)
                .back(),
            "City=SEVILLA@0.95#L1");
  EXPECT_TRUE(isValid);
}

TEST(FRAddress, TheTownLineComesLastAboveFrance) {
  // Digits in brackets are filled up with zeros on the right to five places: 75 gives 75000 and 6
  // gives 60000. Only the upper-case FRANCE is dropped as a country; France is taken as the town.
  const std::vector<std::pair<Texts, Texts>> cases = {
      {{"12 RUE DE LA PAIX", "75002 PARIS", "FRANCE"},
       {"Address=12 RUE DE LA PAIX@0.1#L0", "AddressLine1=12 RUE DE LA PAIX@0.1#L0",
        "City=PARIS@0.1#L1", "Zip=75002@0.1#L1"}},
      {{"1 RUE X", "PARIS (75)"},
       {"Address=1 RUE X@0.1#L0", "AddressLine1=1 RUE X@0.1#L0", "City=PARIS@0.1#L1",
        "Zip=75000@0.1#L1"}},
      {{"LYON ( 6 )"}, {"City=LYON@0.1#L0", "Zip=60000@0.1#L0"}},
      {{"LYON CEDEX"}, {"City=CEDEX@0.1#L0", "Zip=LYON@0.1#L0"}},
      {{"1 RUE X", "France"},
       {"Address=1 RUE X@0.1#L0", "AddressLine1=1 RUE X@0.1#L0", "City=France@0.1#L1",
        "Zip=@0.1#L1"}},
      {{"FRANCE"}, {}},
  };
  for (const auto& [lines, outputs] : cases) {
    EXPECT_EQ(outputsOf(addressIn("FRA", lines), kWithoutDictionaries), outputs);
  }
}

}  // namespace
}  // namespace tavex::vel::validation
