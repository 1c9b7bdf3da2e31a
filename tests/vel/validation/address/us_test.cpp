/*
 * Covers American addresses given as one to four lines, the default here since no country is
 * named. The city line yields city, state and ZIP code, and the other lines form the street, which
 * is repaired token by token. Dictionaries correct misspelt names and can raise the city parts to
 * 0.95; the tests that switch them off hold the splitting and repair rules alone.
 */
#include <gtest/gtest.h>

#include "tests/vel/validation/address/address_fixtures.h"

namespace tavex::vel::validation {
namespace {

TEST(USAddress, TheDictionariesCorrectStreetAndCity) {
  bool isValid = false;
  // Two misspellings are corrected, MIAN and SPRNGFIELD. The four digits behind the hyphen are
  // dropped from the ZIP code, and the street stays at 0.1 although the result is valid.
  EXPECT_EQ(outputsOf({"L0=123 MIAN ST APT 5", "L1=SPRNGFIELD IL 62704-1234"}, {}, &isValid),
            (Texts{"Address=123 MAIN ST APT 5@0.1#L0", "AddressLine1=123 MAIN ST APT 5@0.1#L0",
                   "City=SPRINGFIELD@0.95#L1", "State=IL@0.95#L1", "Zip=62704@0.95#L1"}));
  EXPECT_TRUE(isValid);
  // The nearest city is taken however far it is, but not trusted.
  // The tail behind the ZIP code stays out of the key.
  EXPECT_EQ(outputsOf({"L0=1 ELM ST", "L1=SPRGFLD IL 62704 USA", "State=IL"}, {}, &isValid),
            (Texts{"Address=1 ELM ST@0.1#L0", "AddressLine1=1 ELM ST@0.1#L0",
                   "City=SPRINGFIELD@0.1#L1", "Zip=62704@0.1#L1"}));
}

// Repairs depend on the neighbouring tokens. "12 34" is joined to 1234, but in "12 21ST" the
// second number is an ordinal and in "123 1/2" a fraction, so both stay apart. "4 TH" is joined,
// 123MAIN is split, and digits and letters are exchanged to suit the token: 1O2 becomes 102, MA1N
// becomes MAIN.
TEST(USAddress, RepairsTheStreetLineTokenByToken) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"PO BOX 123", "PO BOX 123"},
      {"12 21ST ST", "12 21ST ST"},
      {"5TH AVE", "5TH AVE"},
      {"12 3RD ST", "12 3RD ST"},
      {"123 MA1N ST", "123 MAIN ST"},
      {"1O2 MAIN ST", "102 MAIN ST"},
      {"12B ELM ST", "12B ELM ST"},
      {"123 4 TH ST", "123 4TH ST"},
      {"123 MAIN ST IINIT5", "123 MAIN ST UNIT 5"},
      {"123 MAIN ST #L5", "123 MAIN ST #L5"},
      {"123 MAIN ST NW", "123 MAIN ST NW"},
      {"12 34 MAIN ST", "1234 MAIN ST"},
      {"123 1/2 ELM ST", "123 1/2 ELM ST"},
      {"123MAIN", "123 MAIN"},
      {"123 N", "123 N"},
      {"10 OAK RO", "10 OAK RD"},
  };
  for (const auto& [street, rebuilt] : cases) {
    // Index 1 is AddressLine1, behind Address. The second input line supplies a city, so that the
    // first is read as the street.
    EXPECT_EQ(outputsOf({"L0=" + street, "L1=SPRINGFIELD IL 62704"}, kWithoutDictionaries)[1],
              "AddressLine1=" + rebuilt + "@0.1#L0")
        << street;
  }
}

TEST(USAddress, ReadsOneTwoThreeAndFourLines) {
  // One flag serves several runs, expected to be true, false, true and false in turn, so each run
  // after the first has to overwrite the value left by the one before.
  bool isValid = true;
  // The city line alone is not valid when it is found in any other way than below a unit.
  EXPECT_EQ(outputsOf({"L0=123 MAIN ST", "L1=APT 4B", "L2=SPRINGFIELD IL 62704"},
                      kWithoutDictionaries, &isValid),
            (Texts{"Address=123 MAIN ST APT 4B@0.1#L0", "AddressLine1=123 MAIN ST@0.1#L0",
                   "AddressLine2=APT 4B@0.1#L1", "City=SPRINGFIELD@0.1#L2", "State=IL@0.1#L2",
                   "Zip=62704@0.1#L2"}));
  EXPECT_TRUE(isValid);
  // Here the city stands in the middle. The line below it becomes AddressLine2 and joins the
  // street in Address, and the comma behind SPRINGFIELD is not part of the city.
  EXPECT_EQ(outputsOf({"L0=123 MAIN ST", "L1=SPRINGFIELD, IL 62704", "L2=X"}, kWithoutDictionaries,
                      &isValid),
            (Texts{"Address=123 MAIN ST X@0.1#L0", "AddressLine1=123 MAIN ST@0.1#L0",
                   "AddressLine2=X@0.1#L2", "City=SPRINGFIELD@0.1#L1", "State=IL@0.1#L1",
                   "Zip=62704@0.1#L1"}));
  EXPECT_FALSE(isValid);
  // The ZIP code may have a line of its own: city and state then come from L2 and the code from
  // L3. The unit line above the city makes this result valid, like the first one.
  EXPECT_EQ(outputsOf({"L0=123 MAIN ST", "L1=SUITE 5", "L2=SPRINGFIELD IL", "L3=62704"},
                      kWithoutDictionaries, &isValid),
            (Texts{"Address=123 MAIN ST SUITE 5@0.1#L0", "AddressLine1=123 MAIN ST@0.1#L0",
                   "AddressLine2=SUITE 5@0.1#L1", "City=SPRINGFIELD@0.1#L2", "State=IL@0.1#L2",
                   "Zip=62704@0.1#L3"}));
  EXPECT_TRUE(isValid);
  // The blank behind the comma stays with the city.
  EXPECT_EQ(outputsOf({"L0=123 Main St, Springfield IL 62704"}, kWithoutDictionaries),
            (Texts{"Address=123 MAIN ST@0.1#L0", "AddressLine1=123 MAIN ST@0.1#L0",
                   "City= SPRINGFIELD@0.1#L0", "State=IL@0.1#L0", "Zip=62704@0.1#L0"}));
  // Without a pattern the last two tokens are state and ZIP code; with two tokens, nothing.
  EXPECT_EQ(outputsOf({"L0=1 A ST", "L1=SPRING FIELD IL X62704"}, kWithoutDictionaries),
            (Texts{"Address=1 A ST@0.1#L0", "AddressLine1=1 A ST@0.1#L0",
                   "City=SPRING FIELD@0.1#L1", "State=IL@0.1#L1", "Zip=X62704@0.1#L1"}));
  EXPECT_EQ(outputsOf({"L0=1 A ST", "L1=SPRINGFIELD Il"}, kWithoutDictionaries, &isValid),
            (Texts{"Address=1 A ST@0.1#L0", "AddressLine1=1 A ST@0.1#L0"}));
  EXPECT_FALSE(isValid);
}

// The text says IL, but a state was given, so no State is among the outputs; city and ZIP code are
// read as usual.
TEST(USAddress, AKnownStateStays) {
  EXPECT_EQ(outputsOf({"State=TX", "L0=1 A ST", "L1=SPRINGFIELD IL 62704"}, kWithoutDictionaries),
            (Texts{"Address=1 A ST@0.1#L0", "AddressLine1=1 A ST@0.1#L0", "City=SPRINGFIELD@0.1#L1",
                   "Zip=62704@0.1#L1"}));
}

}  // namespace
}  // namespace tavex::vel::validation
