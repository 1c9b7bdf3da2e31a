/*
 * Checks the engine around the country parsers: which sections it accepts, which parser it picks,
 * and how it writes outputs back into a document. An engine is initialized with a configuration
 * and a section name, then validate changes the document in place, and getIsValid gives the
 * verdict on that last call. Tests that care only about the outputs go through outputsOf; those
 * about field order, leftovers or errors hold the document themselves and compare all its fields.
 */
#include <gtest/gtest.h>

#include "tests/vel/validation/address/address_fixtures.h"
#include "vel/validation/engine_factory.h"
#include "vel/validation/multi_validation_engine.h"

namespace tavex::vel::validation {
namespace {

// Takes the keys by value, so the caller's set stays whole.
Keys without(Keys keys, const std::string& key) {
  keys.erase(key);
  return keys;
}

TEST(AddressValidationEngine, RefusesBadSections) {
  // Nine entries but only eight different meanings, as City fills the place of State. It shows
  // that the number of entries alone is not enough.
  const Texts cityTwice = {"Address",      "AddressLine1", "AddressLine2",
                           "AddressLine3", "AddressLine4", "AddressLine5",
                           "City",         "City",         "Zip"};
  // Each entry changes a few keys of a working section, so the message can be traced to that
  // change. The label cases tell the checks apart: two labels with two meanings fail on the count,
  // three with two on the unequal sizes, Country on an unknown meaning, and City, Zip, Address on
  // the missing State although all three are known.
  expectRefusals<AddressValidationEngine>(
      addressKeys(),
      {
          {{{"InLabels", {"1", "2", "3", "4", "5", "6", "7", "8"}}},
           "AddressValidationEngine: Must have at least one and at most seven input fields."},
          {{{"InLabels", Texts{}}},
           "AddressValidationEngine: Must have at least one and at most seven input fields."},
          {{{"OutLabelMeanings", cityTwice}},
           "AddressValidationEngine: Nine output field meanings must be defined."},
          {{{"OutLabels", {"A", "B"}}, {"OutLabelMeanings", {"City", "Zip"}}},
           "AddressValidationEngine: Must have three or nine output fields."},
          {{{"OutLabels", {"A", "B", "C"}}, {"OutLabelMeanings", {"City", "Zip"}}},
           "AddressValidationEngine: Output labels and meanings must have equal size"},
          {{{"OutLabels", {"A", "B", "C"}}, {"OutLabelMeanings", {"City", "Zip", "Country"}}},
           "AddressValidationEngine: Unknown output field label meaning."},
          {{{"OutLabels", {"A", "B", "C"}}, {"OutLabelMeanings", {"City", "Zip", "Address"}}},
           "AddressValidationEngine: City, State, and Zip field meanings must be defined."},
          {{{"EngineType", "Address"}}, "Bad validation engine type"},
          {{{"CityDatabaseFile", "/nonexistent/cities.zip"}},
           "AddressValidationEngine: Could not open the cities database."},
          {{{"StreetDatabaseFile", "/nonexistent/streets.zip"}},
           "AddressValidationEngine: Could not open the streets database."},
      });
  const Configuration noCityKey =
      configurationOf({{"S", over(without(addressKeys(), "UseCityDatabase"), {})}});
  // UseCityDatabase is required, while UseStreetDatabase below may be left out.
  EXPECT_THAT([&] { AddressValidationEngine().initialize(noCityKey, L"S"); }, FailsWith("[03004]"));
  const Configuration noStreetKey =
      configurationOf({{"S", over(without(addressKeys(), "UseStreetDatabase"), {})}});
  EXPECT_NO_THROW(AddressValidationEngine().initialize(noStreetKey, L"S"));
}

TEST(AddressValidationEngine, TheFactoryMakesIt) {
  // The cast gives null for any other engine type. The returned owner lives until the end of the
  // statement, which is long enough for the comparison.
  EXPECT_NE(dynamic_cast<AddressValidationEngine*>(
                createValidationEngine(L"AddressValidationEngine").get()),
            nullptr);
}

TEST(AddressValidationEngine, TheSampleSectionWorks) {
  Configuration configuration;
  // Reads the example from the source tree, so renaming a label or the Validation section there
  // breaks this test. Street1 and PostalCode below are that file's labels for the street line and
  // the postcode.
  configuration.load(Io::fromUTF8(SOURCE_ROOT "/examples/config/address_validation.xml"));
  MultiValidationEngine engine;
  engine.initialize(configuration, L"Validation");
  Document document =
      documentOf({"AddressLine1Raw=1 MAIN ST", "AddressLine2Raw=CHICAGO, IL 60601"});
  engine.validate(document, false);
  EXPECT_EQ(fieldsOf(document),
            (Texts{"AddressLine1Raw=1 MAIN ST", "AddressLine2Raw=CHICAGO, IL 60601",
                   "Address=1 MAIN ST@0.1", "Street1=1 MAIN ST@0.1", "City=CHICAGO@0.1",
                   "State=IL@0.1", "PostalCode=60601@0.1"}));
  EXPECT_TRUE(engine.getIsValid());
}

TEST(AddressValidationEngine, ThreeOutputsWriteNoStreetLine) {
  // Labels and meanings are paired by position: C is the City, S the State, Z the Zip. The street
  // line is still an input but has no output to go to.
  const Keys threeOutputs = {{"OutLabels", {"C", "S", "Z"}},
                             {"OutLabelMeanings", {"City", "State", "Zip"}}};
  EXPECT_EQ(outputsOf({"L0=123 MAIN ST", "L1=SPRINGFIELD IL 62704"}, threeOutputs),
            (Texts{"C=SPRINGFIELD@0.95#L1", "S=IL@0.95#L1", "Z=62704@0.95#L1"}));
}

TEST(AddressValidationEngine, AnUnknownCountryLeavesNoStaleOutputs) {
  AddressValidationEngine engine;
  engine.initialize(configurationOf({{"S", addressKeys()}}), L"S");
  // Codes are case-sensitive: usa is refused although USA is accepted. The old City is removed
  // before the country is looked up and so is gone even though validate throws, while State keeps
  // its place and its old text.
  Document document = documentOf({"City=OLD", "State=XX", "L0=1 MAIN ST", "CountryShort=usa"});
  EXPECT_THAT([&] { engine.validate(document, false); },
              FailsWith("AddressValidationEngine: Unknown country for address validation."));
  EXPECT_EQ(fieldsOf(document), (Texts{"State=XX", "L0=1 MAIN ST", "CountryShort=usa"}));
  EXPECT_FALSE(engine.getIsValid());
}

TEST(AddressValidationEngine, PicksTheUnitedStatesByDefault) {
  const Texts usOutputs = {"Address=1 MAIN ST@0.1#L0", "AddressLine1=1 MAIN ST@0.1#L0",
                           "City=SPRINGFIELD@0.95#L1", "State=IL@0.95#L1", "Zip=62704@0.95#L1"};
  // An empty code and a missing field both count as the United States.
  for (const Texts& country :
       {Texts{"CountryShort=USA"}, Texts{"CountryShort=US"}, Texts{"CountryShort="}, Texts{}}) {
    Texts inputs = {"L0=1 MAIN ST", "L1=SPRINGFIELD IL 62704"};
    inputs.insert(inputs.end(), country.begin(), country.end());
    // Prints the whole list because the last one is empty and has no first element to show.
    EXPECT_EQ(outputsOf(inputs), usOutputs) << testing::PrintToString(country);
  }
  // A state of "CONSULAR" takes the American parser whatever the country.
  EXPECT_EQ(
      outputsOf({"L0=1 MAIN ST", "L1=SPRINGFIELD IL 62704", "CountryShort=DEU", "State=CONSULAR"}),
      (Texts{"Address=1 MAIN ST@0.1#L0", "AddressLine1=1 MAIN ST@0.1#L0",
             "City=SPRINGFIELD@0.95#L1", "Zip=62704@0.95#L1"}));
}

TEST(AddressValidationEngine, WritesBackOverTheDocumentsOwnFields) {
  // "State" stays in place and is updated; other outputs are removed before parsing, and an input
  // that is also an output is read first.
  const Keys keys = {{"OutLabels", {"A", "A1", "A2", "A3", "A4", "A5", "L1", "State", "Z"}}};
  // L1 is both the second input line and the label for the city, so its text has to be read before
  // the outputs are cleared.
  AddressValidationEngine engine;
  engine.initialize(configurationOf({{"S", over(addressKeys(), keys)}}), L"S");
  Document document =
      documentOf({"State=TX", "Z=1", "L0=1 MAIN ST", "L1=SPRINGFIELD, TX 62704", "Z=2"});
  engine.validate(document, false);
  // Both old Z fields are gone and one new one is written. L1 now holds the city and has moved
  // behind the street outputs, while State still stands first.
  EXPECT_EQ(fieldsOf(document), (Texts{"State=TX", "L0=1 MAIN ST", "A=1 MAIN ST@0.1",
                                       "A1=1 MAIN ST@0.1", "L1=SPRINGFIELD@0.1", "Z=62704@0.1"}));
  EXPECT_TRUE(engine.getIsValid());
}

TEST(AddressValidationEngine, TheConsistencyPassAndTheVerdict) {
  AddressValidationEngine engine;
  engine.initialize(configurationOf({{"S", over(addressKeys(), {{"CanValidate", "no"}})}}), L"S");
  Document document = documentOf({"L0=1 MAIN ST", "L1=SPRINGFIELD IL 62704", "City=X"});
  // With true the document keeps its three fields, the old City among them.
  engine.validate(document, true);
  EXPECT_EQ(fieldsOf(document).size(), 3u);
  engine.validate(document, false);
  // The two inputs plus Address, AddressLine1, City, State and Zip make seven, so the old City was
  // replaced and not doubled. CanValidate set to no stops only the verdict, not the writing.
  EXPECT_EQ(fieldsOf(document).size(), 7u);
  EXPECT_FALSE(engine.getIsValid());
}

}  // namespace
}  // namespace tavex::vel::validation
