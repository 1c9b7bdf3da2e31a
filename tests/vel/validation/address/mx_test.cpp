/*
 * Covers Mexican addresses, whose city, postcode and state may share a line with the street and
 * come in varying order. With the city dictionary a hit confirms these three parts at 0.95;
 * without it the text is split by patterns and stays at 0.1. The remaining tests hold the state
 * tables to their sizes and check that the shared state dictionary is filled once, even when
 * parsers are built on several threads.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tests/vel/validation/address/address_fixtures.h"
#include "vel/validation/address/countries/mx_address.h"
#include "vel/validation/address/countries/mx_states.h"

namespace tavex::vel::validation {
namespace {

// The street keeps the comma and blank that stood before the city, since the dictionary hit cuts
// the text exactly where the city begins.
TEST(MXAddress, TheCityDictionaryConfirmsCityPostcodeAndState) {
  bool isValid = false;
  // A one-word city wins over one that takes the house number along.
  EXPECT_EQ(
      outputsOf(addressIn("MEX", {"AV VALLARTA 100, GUADALAJARA, 44100, JAL."}), {}, &isValid),
      (Texts{"Address=AV VALLARTA 100, @0.1#L0", "AddressLine1=AV VALLARTA 100, @0.1#L0",
             "City=GUADALAJARA@0.95#L0", "State=JAL@0.95#L0", "Zip=44100@0.95#L0"}));
  EXPECT_TRUE(isValid);
  // A postcode inside the text puts the city behind it.
  EXPECT_EQ(outputsOf(addressIn("MX", {"CALLE 3", "C.P. 44100 GUADALAJARA JAL"}), {}, &isValid),
            (Texts{"Address=CALLE 3@0.1#L0", "AddressLine1=CALLE 3@0.1#L0",
                   "City=GUADALAJARA@0.95#L1", "State=JAL@0.95#L1", "Zip=44100@0.95#L1"}));
  EXPECT_TRUE(isValid);
  // A given state stays, updated in place.
  AddressValidationEngine engine;
  // The engine is used directly so that the State field already in the document can be checked
  // along with the new ones.
  engine.initialize(configurationOf({{"S", addressKeys()}}), L"S");
  Document document = documentOf(
      {"State=JAL", "L0=AV VALLARTA 100, GUADALAJARA, 44100, JALISCO", "CountryShort=MX"});
  engine.validate(document, false);
  // The text says JALISCO, but the given JAL keeps its spelling and its place and only gains the
  // confidence.
  EXPECT_EQ(fieldsOf(document).front(), "State=JAL@0.95");
  // Three input fields, Address and AddressLine1 come first, which puts the city at index 5.
  EXPECT_EQ(fieldsOf(document)[5], "City=GUADALAJARA@0.95");
  EXPECT_TRUE(engine.getIsValid());
}

// The state leaves the end of the text first, then the last remaining part becomes the city: from
// "AV JUAREZ 10, COL CENTRO, CUAUHTEMOC, D.F." the street keeps "AV JUAREZ 10, COL CENTRO".
// Misread states are corrected even without the city dictionary, as JALISC0 becomes JALISCO.
TEST(MXAddress, WithoutAHitTheCityIsTheLastPart) {
  const std::vector<std::pair<Texts, Texts>> cases = {
      // The word before "FRACC." goes to the street.
      {{"CALLE 5 FRACC. LAS PALMAS, JAL."},
       {"Address=CALLE 5@0.1#L0", "AddressLine1=CALLE 5@0.1#L0", "City=FRACC. LAS PALMAS@0.1#L0",
        "State=JAL@0.1#L0"}},
      {{"AV JUAREZ 10, FRACC. LAS PALMAS, JAL."},
       {"Address=AV JUAREZ 10@0.1#L0", "AddressLine1=AV JUAREZ 10@0.1#L0",
        "City=FRACC. LAS PALMAS@0.1#L0", "State=JAL@0.1#L0"}},
      {{"AV JUAREZ 10, COL CENTRO, CUAUHTEMOC, D.F."},
       {"Address=AV JUAREZ 10, COL CENTRO@0.1#L0", "AddressLine1=AV JUAREZ 10, COL CENTRO@0.1#L0",
        "City=CUAUHTEMOC@0.1#L0", "State=D.F.@0.1#L0"}},
      // Country, state and postcode in any order; C.P. goes with the postcode.
      {{"AV REFORMA 1, COL JUAREZ, C.P. 06600, D.F., MEXICO"},
       {"Address=AV REFORMA 1@0.1#L0", "AddressLine1=AV REFORMA 1@0.1#L0", "City=COL JUAREZ@0.1#L0",
        "State=D.F.@0.1#L0", "Zip=06600@0.1#L0"}},
      // Any separator of the end patterns may stand before the prefix, a comma as well.
      {{"AV REFORMA 1, COL JUAREZ,C.P. 06600, D.F., MEXICO"},
       {"Address=AV REFORMA 1@0.1#L0", "AddressLine1=AV REFORMA 1@0.1#L0", "City=COL JUAREZ@0.1#L0",
        "State=D.F.@0.1#L0", "Zip=06600@0.1#L0"}},
      {{"CALLE 2", "ZAPOPAN", "JALISC0 45000"},
       {"Address=CALLE 2@0.1#L0", "AddressLine1=CALLE 2@0.1#L0", "City=ZAPOPAN@0.1#L1",
        "State=JALISCO@0.1#L2", "Zip=45000@0.1#L2"}},
      {{"CALLE 5, TOLUCA"},
       {"Address=CALLE 5@0.1#L0", "AddressLine1=CALLE 5@0.1#L0", "State= TOLUCA@0.1#L0"}},
      // "MEXICO" twice: the state name behind them takes the state.
      {{"CALLE 1, ZAPOPAN, JALISCO, MEXICO, MEXICO"},
       {"Address=CALLE 1@0.1#L0", "AddressLine1=CALLE 1@0.1#L0", "City=ZAPOPAN@0.1#L0",
        "State=JALISCO@0.1#L0"}},
      // Five lines ending in BAJA CALIFORNIA: only the first three are read.
      {{"AV JUAREZ 10", "COL CENTRO", "CUAUHTEMOC", "06000", "BAJA CALIFORNIA"},
       {"Address=AV JUAREZ 10 COL CENTRO@0.1#L0", "AddressLine1=AV JUAREZ 10@0.1#L0",
        "AddressLine2=COL CENTRO#L1", "City=CUAUHTEMOC@0.1#L2"}},
  };
  for (const auto& [lines, outputs] : cases) {
    // Starting from true shows that the run itself clears the flag.
    bool isValid = true;
    EXPECT_EQ(outputsOf(addressIn("MX", lines), kWithoutDictionaries, &isValid), outputs)
        << lines.front();
    EXPECT_FALSE(isValid);
  }
}

TEST(MXAddress, TheFifthStreetLineTakesTheLast) {
  // Six lines stand above the city. The first four fill their own slots, D from L5 takes the
  // fifth, and C is found only in the joined Address.
  EXPECT_EQ(outputsOf(addressIn("MX", {"CALLE 1", "COL 2", "A", "B", "C", "D", "ZAPOPAN, JAL."}),
                      kWithoutDictionaries),
            (Texts{"Address=CALLE 1 COL 2 A B C D@0.1#L0", "AddressLine1=CALLE 1@0.1#L0",
                   "AddressLine2=COL 2#L1", "AddressLine3=A#L2", "AddressLine4=B#L3",
                   "AddressLine5=D#L5", "City=ZAPOPAN@0.1#L6", "State=JAL@0.1#L6"}));
}

TEST(MXStates, TablesAndDictionary) {
  // The sizes catch a row lost or doubled by an edit; a deliberate change to a table must change
  // them too.
  EXPECT_EQ(MEXICAN_STATES.size(), 32u);
  EXPECT_EQ(MEXICAN_STATE_ABBREVIATIONS.size(), 61u);
  EXPECT_EQ(MEXICAN_STATE_ABBREVIATIONS.at(L"B.C."), L"BAJA CALIFORNIA");
  // Keys are compared exactly, so a spelling in mixed case is not found.
  EXPECT_EQ(MEXICAN_STATE_ABBREVIATIONS.count(L"Jal"), 0u);
  // DISTRITO FEDERAL has no entry in the dictionary. BAJA CALIFORNIA SUR must give one hit,
  // without a second one for the shorter BAJA CALIFORNIA it starts with.
  EXPECT_TRUE(mexicanStateDictionary().match("DISTRITO FEDERAL", 2, 1).empty());
  EXPECT_EQ(mexicanStateDictionary().match("BAJA CALIFORNIA SUR", 0, 1).size(), 1u);
}

// A second fill would show up as two hits for JALISCO. The threads compete for the first fill only
// in a process that has not used the dictionary before.
TEST(ThreadsMXAddress, TheFirstParsersFillTheStateDictionaryOnce) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) threads.emplace_back([] { MXAddressValidationEngine parser; });
  // Both threads must have ended before the look-up, and destroying a thread that was not joined
  // would terminate the program.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mexicanStateDictionary().match("JALISCO", 0, 1).size(), 1u);
}

}  // namespace
}  // namespace tavex::vel::validation
