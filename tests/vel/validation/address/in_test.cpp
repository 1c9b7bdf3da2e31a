/*
 * Checks how Indian address lines are split from the end: PIN code first, then state, then city,
 * with the rest left as the street. Without a dictionary the parts keep a confidence of 0.1 and
 * the result is invalid; a matching archive entry raises city, state and PIN code to 0.95. The
 * last test calls the prefix look-up directly, which names a state from the PIN code.
 */
#include <gtest/gtest.h>

#include "tests/vel/validation/address/address_fixtures.h"
#include "vel/validation/address/countries/in_address.h"

namespace tavex::vel::validation {
namespace {

// The state need not be printed in full: 110001 behind NEW DELHI gives the long name of the
// territory, "Up 201301" gives UTTAR PRADESH, and 403001 alone gives GOA. A PIN code printed as
// "560 001" is written without the blank.
TEST(INAddress, TakesPinStateAndCityFromTheEnd) {
  const std::vector<std::pair<Texts, Texts>> cases = {
      {{"FLAT 12, MG ROAD", "BENGALURU", "KARNATAKA 560001"},
       {"Address=FLAT 12, MG ROAD@0.1#L0", "AddressLine1=FLAT 12, MG ROAD@0.1#L0",
        "City=BENGALURU@0.1#L1", "State=KARNATAKA@0.1#L2", "Zip=560001@0.1#L2"}},
      {{"Flat 12, MG Road", "Bengaluru", "Karnataka 560 001"},
       {"Address=Flat 12, MG Road@0.1#L0", "AddressLine1=Flat 12, MG Road@0.1#L0",
        "City=Bengaluru@0.1#L1", "State=Karnataka@0.1#L2", "Zip=560001@0.1#L2"}},
      // Without a PIN code nothing but a misread one takes its place.
      {{"MG ROAD", "BENGALURU KARNATAKA"},
       {"Address=MG ROAD@0.1#L0", "AddressLine1=MG ROAD@0.1#L0", "City=BENGALURU@0.1#L1",
        "State=KARNATAKA@0.1#L1"}},
      {{"MG ROAD", "BENGALURU 56OOO1"},
       {"Address=MG ROAD@0.1#L0", "AddressLine1=MG ROAD@0.1#L0", "City=BENGALURU@0.1#L1",
        "State=@0.1#L1", "Zip=56OOO1@0.1#L1"}},
      {{"BENGALURU"}, {"Address=BENGALURU@0.1#L0", "AddressLine1=BENGALURU@0.1#L0"}},
      {{"A-1 CONNAUGHT PLACE", "NEW DELHI 110001"},
       {"Address=A-1 CONNAUGHT PLACE@0.1#L0", "AddressLine1=A-1 CONNAUGHT PLACE@0.1#L0",
        "City=NEW DELHI@0.1#L1", "State=NATIONAL CAPITAL TERRITORY OF DELHI@0.1#L1",
        "Zip=110001@0.1#L1"}},
      {{"A-1 CONNAUGHT PLACE NEW DELHI 110001"},
       {"Address=A-1 CONNAUGHT PLACE@0.1#L0", "AddressLine1=A-1 CONNAUGHT PLACE@0.1#L0",
        "City=NEW DELHI@0.1#L0", "State=NATIONAL CAPITAL TERRITORY OF DELHI@0.1#L0",
        "Zip=110001@0.1#L0"}},
      {{"SECTOR 5, NOIDA", "Up 201301"},
       {"Address=SECTOR 5@0.1#L0", "AddressLine1=SECTOR 5@0.1#L0", "City=NOIDA@0.1#L0",
        "State=UTTAR PRADESH@0.1#L1", "Zip=201301@0.1#L1"}},
      {{"-", "403001"}, {"State=GOA@0.1#L1", "Zip=403001@0.1#L1"}},
  };
  for (const auto& [lines, outputs] : cases) {
    bool isValid = true;
    // The last line names the failing case, so each case needs at least one line; back() on an
    // empty list is undefined.
    EXPECT_EQ(outputsOf(addressIn("IND", lines), kWithoutDictionaries, &isValid), outputs)
        << lines.back();
    EXPECT_FALSE(isValid);
  }
}

TEST(INAddress, TheDictionaryConfirmsAndAadhaarHasNoCity) {
  static const std::string archive =
      archiveOf("in_cities", {{"d/IN.txt", "BENGALURU, KARNATAKA, 560001\n"}});
  bool isValid = false;
  // Bengalooru is replaced by the entry's BENGALURU. The street has no dictionary entry behind it
  // and stays at 0.1, yet the result as a whole is valid.
  EXPECT_EQ(outputsOf(addressIn("IN", {"Flat 12, MG Road", "Bengalooru", "Karnataka 560001"}),
                      {{"CityDatabaseFile", archive}}, &isValid),
            (Texts{"Address=Flat 12, MG Road@0.1#L0", "AddressLine1=Flat 12, MG Road@0.1#L0",
                   "City=BENGALURU@0.95#L1", "State=KARNATAKA@0.95#L2", "Zip=560001@0.95#L2"}));
  EXPECT_TRUE(isValid);

  // This part uses the engine directly because it compares the whole document, input fields
  // included.
  AddressValidationEngine engine;
  engine.initialize(configurationOf({{"S", over(addressKeys(), kWithoutDictionaries)}}), L"S");
  Document document = documentOf({"State=Aadhaar", "L0=FLAT 12, MG ROAD", "L1=BENGALURU",
                                  "L2=KARNATAKA 560001", "CountryShort=IN"});
  engine.validate(document, false);
  // The given State is overwritten where it stands, from Aadhaar to KARNATAKA, and the new fields
  // follow the inputs. With no City written, BENGALURU counts as street text and becomes
  // AddressLine2.
  EXPECT_EQ(
      fieldsOf(document),
      (Texts{"State=KARNATAKA@0.1", "L0=FLAT 12, MG ROAD", "L1=BENGALURU", "L2=KARNATAKA 560001",
             "CountryShort=IN", "Address=FLAT 12, MG ROAD BENGALURU@0.1",
             "AddressLine1=FLAT 12, MG ROAD@0.1", "AddressLine2=BENGALURU", "Zip=560001@0.1"}));
}

// Two digits can be enough, as 11 shows, while one digit or an unassigned prefix such as 29 gives
// an empty name. The first digit alone could not decide: 246001 is UTTARAKHAND, but 201301 in the
// table above is UTTAR PRADESH.
TEST(INAddress, PinCodePrefixesNameTheState) {
  EXPECT_EQ(stateFromZip(L"560001"), L"KARNATAKA");
  EXPECT_EQ(stateFromZip(L"403001"), L"GOA");
  EXPECT_EQ(stateFromZip(L"400001"), L"MAHARASHTRA");
  EXPECT_EQ(stateFromZip(L"246001"), L"UTTARAKHAND");
  EXPECT_EQ(stateFromZip(L"11"), L"NATIONAL CAPITAL TERRITORY OF DELHI");
  EXPECT_EQ(stateFromZip(L"290000"), L"");
  EXPECT_EQ(stateFromZip(L"1"), L"");
  EXPECT_EQ(INDIAN_STATE_NAMES.size(), 37u);
}

}  // namespace
}  // namespace tavex::vel::validation
