/*
 * Turns configured labels into a table indexed by meaning and uses it to carry address parts
 * between a document and a record. A run copies the labelled fields into the record, removes the
 * old output fields, lets the country's parser fill the record and its validity, and then writes
 * the found parts back. The configuration must be read first, because both gathering and writing
 * depend on the label table. Parsers receive the engine itself, through which they reach the city
 * and street dictionaries.
 */
#include "vel/validation/address/address_validation_engine.h"

#include <algorithm>
#include <utility>

#include "jnx/utilities/io.h"
#include "vel/validation/address/country_dispatch.h"

namespace tavex::vel::validation {
namespace {

using database::fuzzy_match::DatabaseMap;

constexpr size_t kMaxInputLabels = ValidationAddress::kLineCount;
constexpr size_t kShortOutputCount = 3;
constexpr size_t kFullOutputCount = 9;
// Kept in the document through every run, whatever the output labels say.
constexpr wchar_t kKeptLabel[] = L"State";

// The order must match both the enum Meaning and kOutputMembers: a position found here indexes
// meaningLabels_, and writeBack uses the same number to choose the member.
constexpr const wchar_t* kMeaningNames[] = {
    AddressValidationEngine::MEANING_ADDRESS,      AddressValidationEngine::MEANING_ADDRESSLINE1,
    AddressValidationEngine::MEANING_ADDRESSLINE2, AddressValidationEngine::MEANING_ADDRESSLINE3,
    AddressValidationEngine::MEANING_ADDRESSLINE4, AddressValidationEngine::MEANING_ADDRESSLINE5,
    AddressValidationEngine::MEANING_CITY,         AddressValidationEngine::MEANING_STATE,
    AddressValidationEngine::MEANING_ZIP,
};

// The record's output members, in the order of kMeaningNames.
constexpr Field ValidationAddress::*kOutputMembers[] = {
    &ValidationAddress::Address,      &ValidationAddress::AddressLine1,
    &ValidationAddress::AddressLine2, &ValidationAddress::AddressLine3,
    &ValidationAddress::AddressLine4, &ValidationAddress::AddressLine5,
    &ValidationAddress::City,         &ValidationAddress::State,
    &ValidationAddress::Zip,
};

std::unique_ptr<DatabaseMap> openDatabases(const char* name, const std::string& path) {
  auto databases = std::make_unique<DatabaseMap>();
  databases->initialize(AddressValidationEngine::ADDRESS_VALIDATION_ENGINE_TYPE, name, path);
  return databases;
}

// An id of -1 marks a part that nobody has set. Parsers that build a field by hand must therefore
// give it another id, such as 0, for it to count as found.
bool isFound(const Field& field) { return field.getId() != -1; }

}  // namespace

AddressValidationEngine::AddressValidationEngine()
    : ValidationEngine(ADDRESS_VALIDATION_ENGINE_TYPE) {}

AddressValidationEngine::~AddressValidationEngine() = default;

void AddressValidationEngine::initialize(const Configuration& configuration,
                                         const std::wstring& section) {
  const EngineSection keys = openSection(configuration, section);
  Labels inLabels = keys.list(L".InLabels");
  // The upper bound keeps the index that grabAddresses takes from inLabels_ within the record's
  // lines.
  if (inLabels.empty() || inLabels.size() > kMaxInputLabels) {
    fail("Must have at least one and at most seven input fields.");
  }
  inLabels_ = std::move(inLabels);
  readOutputLabels(keys);
  countryLabel_ = MEANING_COUNTRY;
  countryShortLabel_ = MEANING_COUNTRYSHORT;
  // The count alone does not show that the right meanings are present: on a first call, the
  // meanings City, City, Zip pass the size checks but leave State without a label.
  if (outLabels_.size() == kShortOutputCount) {
    const bool complete = !meaningLabels_[kCity].empty() && !meaningLabels_[kState].empty() &&
                          !meaningLabels_[kZip].empty();
    if (!complete) fail("City, State, and Zip field meanings must be defined.");
  } else if (std::ranges::any_of(meaningLabels_, &std::wstring::empty)) {
    fail("Nine output field meanings must be defined.");
  }

  canValidate_ = keys.flag(L".CanValidate");
  readDebugKeys(keys);
  useCityDatabase_ = keys.flag(L".UseCityDatabase");
  if (useCityDatabase_) {
    // Opens the archive only; a dictionary in it is fetched by name through getCityDb when a
    // parser asks.
    cityDatabases_ =
        openDatabases("cities", jnx::utilities::Io::toUTF8(keys.text(L".CityDatabaseFile")));
  }
  useStreetDatabase_ = keys.optionalFlag(L".UseStreetDatabase");
  if (useStreetDatabase_) {
    streetDatabases_ =
        openDatabases("streets", jnx::utilities::Io::toUTF8(keys.text(L".StreetDatabaseFile")));
  }
}

void AddressValidationEngine::readOutputLabels(const EngineSection& keys) {
  outLabels_ = keys.list(L".OutLabels");
  if (outLabels_.size() != kShortOutputCount && outLabels_.size() != kFullOutputCount) {
    fail("Must have three or nine output fields.");
  }
  outLabelMeanings_ = keys.list(L".OutLabelMeanings");
  if (outLabelMeanings_.size() != outLabels_.size()) {
    fail("Output labels and meanings must have equal size");
  }
  for (size_t i = 0; i < outLabelMeanings_.size(); ++i) {
    const auto* name = std::ranges::find(kMeaningNames, outLabelMeanings_[i]);
    if (name == std::end(kMeaningNames)) fail("Unknown output field label meaning.");
    // The distance from the table's start is the Meaning value: "City" stands at 6, which is
    // kCity. If a meaning is named twice, the later label replaces the earlier one.
    meaningLabels_[name - std::begin(kMeaningNames)] = outLabels_[i];
  }
}

std::vector<ValidationAddress> AddressValidationEngine::grabAddresses(
    const Document& document) const {
  ValidationAddress address;
  // All lines exist from the start, so an input label that the document lacks leaves a default
  // field in its place and the other lines keep their index.
  address.lines.resize(ValidationAddress::kLineCount);
  for (const Field& field : document.getFields()) {
    const std::wstring& label = field.getLabel();
    // The first matching test wins. A field whose label serves both as State and as an input label
    // goes to State and does not become an address line. Where several fields share a label, the
    // last one stays.
    if (label == countryLabel_) {
      address.Country = field;
    } else if (label == countryShortLabel_) {
      address.CountryShort = field;
    } else if (label == meaningLabels_[kState]) {
      // The document's own State is the starting value, so a parser that leaves it alone has it
      // written back, provided its id is not -1.
      address.State = field;
    } else if (const auto input = std::ranges::find(inLabels_, label); input != inLabels_.end()) {
      address.lines[input - inLabels_.begin()] = field;
    }
  }
  return {std::move(address)};
}

void AddressValidationEngine::setOrAddField(Document& document, const std::wstring& label,
                                            const Field& field) {
  // Page, rectangle, value and confidence change while the id and label stay. This branch matters
  // for State, whose field can survive the removal in run.
  if (Field* existing = document.findField(label)) {
    existing->setPageIndex(field.getPageIndex());
    existing->setRectangle(field.getRectangle());
    existing->setValue(field.getValue());
    existing->setConfidence(field.getConfidence());
    return;
  }
  addFieldAt(document, field, label, field.getValue(), field.getConfidence());
}

const Fast* AddressValidationEngine::getCityDb(const std::string& name) {
  // The map exists only after initialize has found the database switched on, so a parser must be
  // ready for null.
  return cityDatabases_ ? cityDatabases_->getDb(name) : nullptr;
}

const Fast* AddressValidationEngine::getStreetDb(const std::string& name) {
  return streetDatabases_ ? streetDatabases_->getDb(name) : nullptr;
}

void AddressValidationEngine::run(Document& document, bool) {
  log(L"Validating document");
  // The record has to be filled before the removal below, since an output label may also be an
  // input label and its text would be lost. The record holds copies, which the removal does not
  // touch.
  std::vector<ValidationAddress> addresses = grabAddresses(document);
  // Old output goes first so that a part the parser does not find leaves no stale value behind.
  // The exception compares the label itself with "State", not the label configured for that
  // meaning.
  document.removeFieldsIf([this](const Field& field) {
    return field.getLabel() != kKeptLabel && std::ranges::count(outLabels_, field.getLabel()) > 0;
  });
  isValid_ = false;
  for (size_t i = 0; i < addresses.size(); ++i) {
    const CountryParser parser = parserFor(addresses[i]);
    if (parser == nullptr) fail("Unknown country for address validation.");
    const bool isAddressValid = parser(addresses[i], this);
    // The first record sets the result and later ones can only lower it. Without the test for i ==
    // 0, the initial false would make every run invalid.
    isValid_ = isAddressValid && (i == 0 || isValid_);
  }
  for (const ValidationAddress& address : addresses) writeBack(document, address);
}

void AddressValidationEngine::writeBack(Document& document,
                                        const ValidationAddress& address) const {
  // With three output labels the address and street meanings have none, so writing starts at kCity
  // and covers 6, 7 and 8. With nine labels it starts at 0.
  const size_t firstMeaning = meaningLabels_[kAddress].empty() ? kCity : kAddress;
  for (size_t meaning = firstMeaning; meaning < kMeaningCount; ++meaning) {
    const Field& field = address.*kOutputMembers[meaning];
    if (isFound(field)) setOrAddField(document, meaningLabels_[meaning], field);
  }
}

}  // namespace tavex::vel::validation
