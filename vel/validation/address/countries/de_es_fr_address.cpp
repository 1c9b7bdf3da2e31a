#include "vel/validation/address/countries/de_es_fr_address.h"

#include <optional>
#include <string>

#include "jnx/utilities/io.h"
#include "vel/validation/address/address_helpers.h"
#include "vel/validation/address/street_lines.h"
#include "vel/validation/engines/pattern.h"

namespace tavex::vel::validation {
namespace {

using jnx::utilities::Io;

struct Patterns {
  Pattern postcodeAndTown{L"(\\d\\d\\d\\d\\d)\\s+(.+)"};
  Pattern wordPair{L"(.+?)\\s+(.+)"};
  Pattern wholeWord{L"(.+)"};
  Pattern townAndDepartment{L"(.+?)\\s*\\(\\s*(\\d+)\\s*\\)"};
};

const Patterns& patterns() {
  static const Patterns kPatterns;
  return kPatterns;
}

constexpr int kLowCap = 3;
constexpr int kHighCap = 8;
constexpr size_t kShortLineCharacters = 2;
constexpr size_t kPostcodeDigits = 5;

// The dictionary's entry for `text`, split by `pattern`.
std::optional<PatternMatch> lookUp(AddressValidationEngine* engine, const char* name,
                                   const std::wstring& text, const Pattern& pattern) {
  const Fast* dictionary = engine->useCityDatabase() ? engine->getCityDb(name) : nullptr;
  if (dictionary == nullptr) return std::nullopt;
  const std::string key = Io::toUTF8(text);
  const auto hit = closeEntry(*dictionary, key, errorCap(key.size(), kLowCap, kHighCap));
  if (!hit) return std::nullopt;
  return pattern.matchWhole(Io::fromUTF8(hit->word));
}

std::vector<StreetLine> streetLinesOf(std::span<const FilledLine> lines) {
  std::vector<StreetLine> streets;
  for (const FilledLine& line : lines) streets.push_back({line.field, line.value()});
  return streets;
}

void setPostcodeAndTown(ValidationAddress& address, const Field& line, const std::wstring& postcode,
                        const std::wstring& town, float confidence) {
  address.Zip = copyOf(line, postcode, confidence);
  address.City = copyOf(line, town, confidence);
}

// Postcode and town from the first pattern that splits the line; the whole line as the town.
void splitTownLine(ValidationAddress& address, const FilledLine& line,
                   std::initializer_list<const Pattern*> splits) {
  for (const Pattern* pattern : splits) {
    if (const auto match = pattern->matchWhole(line.value())) {
      std::wstring postcode = (*match)[1], town = (*match)[2];
      if (pattern == &patterns().townAndDepartment) {
        // A department number, padded with zeros to a postcode.
        town = (*match)[1];
        postcode = ((*match)[2] + L"00000").substr(0, kPostcodeDigits);
      }
      setPostcodeAndTown(address, *line.field, postcode, town, kFoundConfidence);
      return;
    }
  }
  setPostcodeAndTown(address, *line.field, L"", line.value(), kFoundConfidence);
}

}  // namespace

bool DEAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine* engine) {
  std::vector<FilledLine> lines = filledLines(address);
  if (lines.empty()) return false;
  const FilledLine& town = lines.front();
  const auto entry = lookUp(engine, "DE", town.value(), patterns().postcodeAndTown);
  if (entry) {
    setPostcodeAndTown(address, *town.field, (*entry)[1], (*entry)[2], kConfirmedConfidence);
  } else {
    splitTownLine(address, town, {&patterns().postcodeAndTown, &patterns().wordPair});
  }
  std::vector<StreetLine> streets = streetLinesOf(std::span(lines).subspan(1));
  std::ranges::reverse(streets);
  setStreetLines(address, streets, kFoundConfidence, std::nullopt);
  setCountry(address, L"GERMANY", L"DEU", kConfirmedConfidence);
  return entry.has_value();
}

bool ESAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine* engine) {
  std::vector<FilledLine> lines = filledLines(address);
  if (lines.empty()) return false;
  if (lines.size() >= 2 && lines.back().value().size() <= kShortLineCharacters) lines.pop_back();
  if (lines.size() >= 3) {
    address.State = copyOf(*lines.back().field, lines.back().value(), kFoundConfidence);
    lines.pop_back();
  }
  const FilledLine& town = lines.back();
  const auto entry = lookUp(engine, "ES", town.value(), patterns().wholeWord);
  if (entry) {
    address.City = copyOf(*town.field, (*entry)[1], kConfirmedConfidence);
  } else {
    setPostcodeAndTown(address, *town.field, L"", town.value(), kFoundConfidence);
  }
  setStreetLines(address, streetLinesOf(std::span(lines).first(lines.size() - 1)), kFoundConfidence,
                 std::nullopt);
  setCountry(address, L"SPAIN", L"ESP", kConfirmedConfidence);
  return entry.has_value();
}

bool FRAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine* engine) {
  std::vector<FilledLine> lines = filledLines(address);
  if (!lines.empty() && lines.back().value() == L"FRANCE") lines.pop_back();
  if (lines.empty()) return false;
  const FilledLine& town = lines.back();
  const auto entry = lookUp(engine, "FR", town.value(), patterns().postcodeAndTown);
  if (entry) {
    setPostcodeAndTown(address, *town.field, (*entry)[1], (*entry)[2], kConfirmedConfidence);
  } else {
    splitTownLine(
        address, town,
        {&patterns().postcodeAndTown, &patterns().townAndDepartment, &patterns().wordPair});
  }
  setStreetLines(address, streetLinesOf(std::span(lines).first(lines.size() - 1)), kFoundConfidence,
                 std::nullopt);
  setCountry(address, L"FRANCE", L"FRA", kConfirmedConfidence);
  return entry.has_value();
}

}  // namespace tavex::vel::validation
