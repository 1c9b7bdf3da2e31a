// The engine "AddressValidationEngine": gathers a document's address lines into one record, has the
// parser of the record's country split it, and writes street lines, city, state and postal code
// back under the configured labels. Parsers correct names against the city and street
// dictionaries that the engine loads from the host's ZIP archives.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "vel/database/fuzzy_match/database_map.h"
#include "vel/database/fuzzy_match/fast.h"
#include "vel/validation/address/validation_address.h"
#include "vel/validation/validation_engine.h"

namespace tavex::vel::validation {

using database::fuzzy_match::Fast;

class AddressValidationEngine : public ValidationEngine {
 public:
  static constexpr wchar_t ADDRESS_VALIDATION_ENGINE_TYPE[] = L"AddressValidationEngine";
  static constexpr wchar_t MEANING_ADDRESS[] = L"Address";
  static constexpr wchar_t MEANING_ADDRESSLINE1[] = L"AddressLine1";
  static constexpr wchar_t MEANING_ADDRESSLINE2[] = L"AddressLine2";
  static constexpr wchar_t MEANING_ADDRESSLINE3[] = L"AddressLine3";
  static constexpr wchar_t MEANING_ADDRESSLINE4[] = L"AddressLine4";
  static constexpr wchar_t MEANING_ADDRESSLINE5[] = L"AddressLine5";
  static constexpr wchar_t MEANING_CITY[] = L"City";
  static constexpr wchar_t MEANING_STATE[] = L"State";
  static constexpr wchar_t MEANING_ZIP[] = L"Zip";
  static constexpr wchar_t MEANING_COUNTRY[] = L"Country";
  static constexpr wchar_t MEANING_COUNTRYSHORT[] = L"CountryShort";

  AddressValidationEngine();
  ~AddressValidationEngine() override;

  // A second call keeps the labels of the meanings that the new section does not name.
  void initialize(const Configuration& configuration, const std::wstring& section) override;

  // Always one record, whose seven lines are the fields of ".InLabels" in their order.
  std::vector<ValidationAddress> grabAddresses(const Document& document) const;

  // Updates the first field labelled `label`, keeping its id, or adds one.
  static void setOrAddField(Document& document, const std::wstring& label, const Field& field);

  bool useCityDatabase() const { return useCityDatabase_; }
  bool useStreetDatabase() const { return useStreetDatabase_; }
  // The dictionary of that name, loaded on first use; null without one. Throws for a malformed
  // entry. It lives as long as the engine.
  const Fast* getCityDb(const std::string& name);
  const Fast* getStreetDb(const std::string& name);

 private:
  // The meanings that have an output label, in the order in which they are written back.
  enum Meaning {
    kAddress,
    kAddressLine1,
    kAddressLine2,
    kAddressLine3,
    kAddressLine4,
    kAddressLine5,
    kCity,
    kState,
    kZip,
    kMeaningCount
  };

  void run(Document& document, bool consistencyCheck) override;
  void readOutputLabels(const EngineSection& keys);
  void writeBack(Document& document, const ValidationAddress& address) const;

  Labels outLabelMeanings_;
  std::array<std::wstring, kMeaningCount> meaningLabels_;
  std::wstring countryLabel_;
  std::wstring countryShortLabel_;
  bool useCityDatabase_ = false;
  std::unique_ptr<database::fuzzy_match::DatabaseMap> cityDatabases_;
  bool useStreetDatabase_ = false;
  std::unique_ptr<database::fuzzy_match::DatabaseMap> streetDatabases_;
};

}  // namespace tavex::vel::validation
