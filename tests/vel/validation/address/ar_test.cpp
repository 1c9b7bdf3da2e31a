/*
 * Checks how Argentine lines are split into street, city and province. Each test builds a document
 * with addressIn, runs it through outputsOf and compares the whole list of outputs, so a missing
 * or extra field fails as well. The first two tests also look at the verdict, while the last one
 * turns the dictionaries off and checks only the split.
 */
#include <gtest/gtest.h>

#include "tests/vel/validation/address/address_fixtures.h"

namespace tavex::vel::validation {
namespace {

// City and province carry the same name because the one token fills both. All four start on L0,
// even for the input whose city name runs on into the second line.
const Texts kCorrientes = {
    "Address=AV CORRIENTES 1234@0.1#L0", "AddressLine1=AV CORRIENTES 1234@0.1#L0",
    "City=CIUDAD DE BUENOS AIRES@0.95#L0", "State=CIUDAD DE BUENOS AIRES@0.95#L0"};

TEST(ARAddress, BuenosAiresIsOneToken) {
  for (const Texts& lines : {Texts{"AV CORRIENTES 1234, CIUDAD DE BUENOS AIRES"},
                             Texts{"AV CORRIENTES 1234, CDAD-DE-BUENOS-AIRES, ARGENTINA"},
                             Texts{"Av Corrientes 1234, Ciudad de", "Buenos Aires"}}) {
    // Starts as the opposite of the expected verdict, so the check below passes only if the call
    // wrote it.
    bool isValid = false;
    EXPECT_EQ(outputsOf(addressIn("ARG", lines), kWithoutDictionaries, &isValid), kCorrientes)
        << lines.front();
    EXPECT_TRUE(isValid);
  }
  // Named twice, on the city line and the province line: placed, but not valid.
  bool isValid = true;
  EXPECT_EQ(outputsOf(addressIn("AR", {"AV CORRIENTES 1234", "CIUDAD DE BUENOS AIRES",
                                       "CIUDAD DE BUENOS AIRES"}),
                      {}, &isValid),
            (Texts{"Address=AV CORRIENTES 1234@0.1#L0", "AddressLine1=AV CORRIENTES 1234@0.1#L0",
                   "City=CIUDAD DE BUENOS AIRES@0.95#L1", "State=CIUDAD DE BUENOS AIRES@0.95#L2"}));
  EXPECT_FALSE(isValid);
}

TEST(ARAddress, TheCityDictionaryNamesCityAndProvince) {
  static const std::string archive = archiveOf("ar_cities", {{"d/AR.txt", "ROSARIO, SANTA FE\n"}});
  bool isValid = false;
  // The confidence of 0.95 comes from the dictionary hit: the same city and province get 0.1 in
  // the test below, which runs without one.
  EXPECT_EQ(outputsOf(addressIn("AR", {"SAN MARTIN 100", "ROSARIO", "SANTA FE"}),
                      {{"CityDatabaseFile", archive}}, &isValid),
            (Texts{"Address=SAN MARTIN 100@0.1#L0", "AddressLine1=SAN MARTIN 100@0.1#L0",
                   "City=ROSARIO@0.95#L1", "State=SANTA FE@0.95#L2"}));
  EXPECT_TRUE(isValid);
}

TEST(ARAddress, WithoutAHitTheLastSeparatorsDecide) {
  // With one line the city is filled in although the input does not name it, and no State is
  // written. With two lines the last is the city, with three the last two are city and province. A
  // hyphen separates as a line break does, so both parts of "ROSARIO - SANTA FE" come from L1.
  const std::vector<std::pair<Texts, Texts>> cases = {
      {{"AV CORRIENTES 1234"},
       {"Address=AV CORRIENTES 1234@0.1#L0", "AddressLine1=AV CORRIENTES 1234@0.1#L0",
        "City=CIUDAD DE BUENOS AIRES@0.1#L0"}},
      {{"AV CORRIENTES 1234", "ROSARIO"},
       {"Address=AV CORRIENTES 1234@0.1#L0", "AddressLine1=AV CORRIENTES 1234@0.1#L0",
        "City=ROSARIO@0.1#L1"}},
      {{"AV CORRIENTES 1234", "ROSARIO", "SANTA FE"},
       {"Address=AV CORRIENTES 1234@0.1#L0", "AddressLine1=AV CORRIENTES 1234@0.1#L0",
        "City=ROSARIO@0.1#L1", "State=SANTA FE@0.1#L2"}},
      {{"CALLE 9", "ROSARIO - SANTA FE"},
       {"Address=CALLE 9@0.1#L0", "AddressLine1=CALLE 9@0.1#L0", "City=ROSARIO@0.1#L1",
        "State=SANTA FE@0.1#L1"}},
      {{}, {}},
  };
  for (const auto& [lines, outputs] : cases) {
    EXPECT_EQ(outputsOf(addressIn("AR", lines), kWithoutDictionaries), outputs);
  }
}

}  // namespace
}  // namespace tavex::vel::validation
