/*
 * Feeds British address lines to the address engine and compares the outputs, each written as
 * label, value, confidence and source line. The table runs without dictionaries, so town and
 * postcode are found by form and position and no result is valid. A second test supplies a
 * one-town archive and looks at the corrected town alone.
 */
#include <gtest/gtest.h>

#include "tests/vel/validation/address/address_fixtures.h"
#include "vel/validation/address/countries/gb_address.h"

namespace tavex::vel::validation {
namespace {

TEST(GBAddress, CutsTownAndPostcodeOffTheEnd) {
  const Texts bakerStreet = {"Address=221B Baker Street@0.1#L0",
                             "AddressLine1=221B Baker Street@0.1#L0", "City=London@0.1#L1"};
  // Town and postcode share the second input line in the cases that use this, hence the fixed L1.
  const auto withZip = [&](const std::string& zip) {
    Texts outputs = bakerStreet;
    outputs.push_back("Zip=" + zip + "@0.1#L1");
    return outputs;
  };
  const std::vector<std::pair<Texts, Texts>> cases = {
      // A country line below a postcode goes, whatever the outward code's form.
      {{"221B Baker Street", "London SW1A 2AA", "UNITED KINGDOM"}, withZip("SW1A 2AA")},
      {{"221B Baker Street", "London NW1 6XE", "UNITED KINGDOM"}, withZip("NW1 6XE")},
      {{"221B Baker Street", "London"}, bakerStreet},
      {{"10 Downing Street", "London", "SW1A 2AA"},
       {"Address=10 Downing Street@0.1#L0", "AddressLine1=10 Downing Street@0.1#L0",
        "City=London@0.1#L1", "Zip=SW1A 2AA@0.1#L2"}},
      {{"10 Downing Street, London, SW1A 2AA"},
       {"Address=10 Downing Street@0.1#L0", "AddressLine1=10 Downing Street@0.1#L0",
        "City=London@0.1#L0", "Zip=SW1A 2AA@0.1#L0"}},
      {{"-", "10 Downing Street", "London,SW1A,2AA"},
       {"Address=10 Downing Street@0.1#L1", "AddressLine1=10 Downing Street@0.1#L1",
        "City=London@0.1#L2", "Zip=SW1A 2AA@0.1#L2"}},
      {{"LONDON"}, {"City=@0.1#L0"}},
      {{"A", "B", "C", "D", "E", "F", "Leeds LS1 1UR"},
       {"Address=A B C D E F@0.1#L0", "AddressLine1=A@0.1#L0", "AddressLine2=B#L1",
        "AddressLine3=C#L2", "AddressLine4=D#L3", "AddressLine5=F#L5", "City=Leeds@0.1#L6",
        "Zip=LS1 1UR@0.1#L6"}},
      {{}, {}},
  };
  // Street lines beyond five still reach Address, but the fifth slot takes the last one: of A to
  // F, F from L5 becomes AddressLine5 and E has no field of its own.
  for (const auto& [lines, outputs] : cases) {
    bool isValid = true;
    EXPECT_EQ(outputsOf(addressIn("GBR", lines), kWithoutDictionaries, &isValid), outputs);
    EXPECT_FALSE(isValid);
  }
  // Blanks, commas and line breaks at either end go, the inner line break becomes one blank, and
  // the full stop stays.
  Field field(0, 0, {}, L"X", L"\n, 12 High St.\nLeeds ,", 1, 0);
  replaceNewlineAndComma(field);
  EXPECT_EQ(field.getValue(), L"12 High St. Leeds");
}

TEST(GBAddress, TheDictionaryCorrectsTheTown) {
  static const std::string archive = archiveOf("gb_cities", {{"d/GB.txt", "LONDON\n"}});
  // Index 2 is the town, behind Address and AddressLine1. A hit repairs LQNDON but leaves its
  // confidence at 0.1.
  EXPECT_EQ(outputsOf(addressIn("GB", {"1 HIGH ST", "LQNDON", "SW1A 2AA"}),
                      {{"CityDatabaseFile", archive}})[2],
            "City=LONDON@0.1#L1");
}

}  // namespace
}  // namespace tavex::vel::validation
