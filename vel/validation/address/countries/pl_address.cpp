#include "vel/validation/address/countries/pl_address.h"

#include "jnx/utilities/io.h"
#include "vel/validation/address/address_helpers.h"
#include "vel/validation/address/street_lines.h"
#include "vel/validation/engines/pattern.h"

namespace tavex::vel::validation {
namespace {

using jnx::utilities::Io;

struct Patterns {
  Pattern entry{L"(\\d\\d.\\d\\d\\d)\\s+(.+)"};
  Pattern postcode{L"(\\d\\d.?\\d\\d\\d)\\s+(.+)"};
  Pattern word{L"(.+?)\\s+(.+)"};
  Pattern prefix{L".*(\\d\\d-\\d\\d\\d)\\s+(.+)"};
};

const Patterns& patterns() {
  static const Patterns kPatterns;
  return kPatterns;
}

constexpr int kLowCap = 3;
constexpr int kHighCap = 4;

}  // namespace

bool PLAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine* engine) {
  const std::vector<FilledLine> filled = filledLines(address);
  if (filled.empty()) return false;
  const Field& townLine = *filled.front().field;
  std::wstring town = filled.front().value();
  // Text before the postcode goes.
  if (const auto match = patterns().prefix.matchWhole(town)) town.erase(0, match->position(1));

  bool isConfirmed = false;
  const Fast* dictionary = engine->useCityDatabase() ? engine->getCityDb("PL") : nullptr;
  if (dictionary != nullptr) {
    const std::string key = Io::toUTF8(town);
    const auto hit = closeEntry(*dictionary, key, errorCap(key.size(), kLowCap, kHighCap));
    if (hit) {
      if (const auto entry = patterns().entry.matchWhole(Io::fromUTF8(hit->word))) {
        address.Zip = copyOf(townLine, (*entry)[1], kConfirmedConfidence);
        address.City = copyOf(townLine, (*entry)[2], kConfirmedConfidence);
        isConfirmed = true;
      }
    }
  }
  if (address.City.getValue().empty()) {
    auto split = patterns().postcode.matchWhole(town);
    if (!split) split = patterns().word.matchWhole(town);
    address.Zip = copyOf(townLine, split ? (*split)[1] : L"", kFoundConfidence);
    address.City = copyOf(townLine, split ? (*split)[2] : town, kFoundConfidence);
  }

  std::vector<StreetLine> streets;
  for (size_t i = 1; i < filled.size(); ++i)
    streets.push_back({filled[i].field, filled[i].value()});
  setStreetLines(address, streets, kFoundConfidence, std::nullopt);
  setCountry(address, L"POLAND", L"POL", kConfirmedConfidence);
  return isConfirmed;
}

}  // namespace tavex::vel::validation
