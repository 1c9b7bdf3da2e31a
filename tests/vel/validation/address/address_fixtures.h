// The address engine's section and tiny city and street dictionaries, for its tests.
#pragma once

#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/zip_archive.h"
#include "tests/vel/validation/fixtures.h"
#include "vel/validation/address/address_validation_engine.h"

namespace tavex::vel::validation {

inline const Texts kMeanings = {"Address",      "AddressLine1", "AddressLine2",
                                "AddressLine3", "AddressLine4", "AddressLine5",
                                "City",         "State",        "Zip"};

// Written once per test program, into a folder that goes when the program ends.
inline std::string archiveOf(const std::string& name, const test_support::ZipEntries& entries) {
  static const test_support::TempFolder folder;
  const std::string path = folder.file(name + ".zip");
  test_support::write_zip(path, entries, 6);
  return path;
}

inline const std::string& cityArchive() {
  static const std::string path =
      archiveOf("cities", {{"d/IL.txt", "SPRINGFIELD, IL 62704\n"},
                           {"d/MX.txt", "GUADALAJARA, 44100, JALISCO\n"},
                           {"d/PL.txt", "00-950 WARSZAWA\n"},
                           {"d/DE.txt", "10115 BERLIN\n"}});
  return path;
}

inline const std::string& streetArchive() {
  static const std::string path = archiveOf("streets", {{"d/IL.txt", "MAIN STREET\n"}});
  return path;
}

// Seven input lines L0 to L6, the nine meanings as their own labels, both dictionaries on.
inline Keys addressKeys() {
  return {{"EngineType", "AddressValidationEngine"},
          {"InLabels", {"L0", "L1", "L2", "L3", "L4", "L5", "L6"}},
          {"OutLabels", kMeanings},
          {"OutLabelMeanings", kMeanings},
          {"UseCityDatabase", "yes"},
          {"CityDatabaseFile", cityArchive()},
          {"UseStreetDatabase", "yes"},
          {"StreetDatabaseFile", streetArchive()}};
}

inline const Keys kWithoutDictionaries = {{"UseCityDatabase", "no"}, {"UseStreetDatabase", "no"}};

// The lines as L0, L1, ... and then "CountryShort=<code>"; a line "-" is left out.
inline Texts addressIn(const std::string& code, const Texts& lines) {
  Texts inputs;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "-") inputs.push_back("L" + std::to_string(i) + "=" + lines[i]);
  }
  inputs.push_back("CountryShort=" + code);
  return inputs;
}

// The fields that the engine adds behind the input fields, as fieldsOf gives them, each followed
// by "#" and the label of the input field whose rectangle it has (documentOf puts the left edge at
// the field's position).
inline Texts outputsOf(const Texts& inputs, const Keys& keys = {}, bool* isValid = nullptr) {
  AddressValidationEngine engine;
  engine.initialize(configurationOf({{"S", over(addressKeys(), keys)}}), L"S");
  Document document = documentOf(inputs);
  engine.validate(document, false);
  if (isValid != nullptr) *isValid = engine.getIsValid();
  const Texts fields = fieldsOf(document);
  Texts outputs;
  for (size_t i = inputs.size(); i < fields.size(); ++i) {
    const auto left = static_cast<size_t>(document.getFields()[i].getRectangle().left);
    outputs.push_back(
        fields[i] + "#" +
        (left < inputs.size() ? inputs[left].substr(0, inputs[left].find('=')) : "?"));
  }
  return outputs;
}

}  // namespace tavex::vel::validation
