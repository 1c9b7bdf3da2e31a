#include "vel/validation/address/countries/my_sg_th_address.h"

#include "vel/validation/address/address_helpers.h"
#include "vel/validation/engines/pattern.h"

namespace tavex::vel::validation {
namespace {

constexpr int kLastPostcodeLine = 5;
constexpr int kLastStreetLine = 3;

const std::wstring& lineValue(const ValidationAddress& address, int line) {
  return address.lines[line].getValue();
}

// The first and second part of `text` by the first pattern that splits it.
std::pair<std::wstring, std::wstring> splitBy(const std::wstring& text,
                                              std::initializer_list<const Pattern*> patterns,
                                              bool isWholeFirst) {
  for (const Pattern* pattern : patterns) {
    if (const auto match = pattern->matchWhole(text)) return {(*match)[1], (*match)[2]};
  }
  return isWholeFirst ? std::pair{text, std::wstring()} : std::pair{std::wstring(), text};
}

// Street lines 0 to `count` - 1, joined into Address by value.
void takeStreetLines(ValidationAddress& address, int count) {
  for (int line = 0; line < count; ++line) {
    addressLine(address, line + 1) = address.lines[line];
    if (line == 0) {
      address.Address = address.lines[0];
    } else {
      address.Address.setValue(address.Address.getValue() + L" " + lineValue(address, line));
    }
  }
}

}  // namespace

bool MYAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  static const Pattern kPostcodeLine(L"\\d+\\s+\\S+.*");
  static const Pattern kDigitsFirst(L"(\\d+)\\s+(.*)");
  static const Pattern kWordFirst(L"(\\S+)\\s+(.*)");
  int postcodeLine = -1;
  for (int line = kLastPostcodeLine; line >= 0 && postcodeLine < 0; --line) {
    if (kPostcodeLine.matches(lineValue(address, line))) postcodeLine = line;
  }
  if (postcodeLine < 0) {
    // The last line is taken for the state, the one above it for the postcode line.
    postcodeLine = 0;
    for (int line = kLastPostcodeLine; line >= 1; --line) {
      if (!lineValue(address, line).empty()) {
        postcodeLine = line - 1;
        break;
      }
    }
  }
  const auto [postcode, city] =
      splitBy(lineValue(address, postcodeLine), {&kDigitsFirst, &kWordFirst}, false);
  takeStreetLines(address, std::min(postcodeLine, kLastStreetLine + 1));
  address.City =
      copyOf(address.lines[postcodeLine], city, address.lines[postcodeLine].getConfidence());
  address.Zip =
      copyOf(address.lines[postcodeLine], postcode, address.lines[postcodeLine].getConfidence());
  const int stateLine = postcodeLine + 1;
  if (address.State.getValue().empty() && postcodeLine <= 4 &&
      !lineValue(address, stateLine).empty()) {
    address.State = address.lines[stateLine];
  }
  setCountry(address, L"Malaysia", L"MYS", 1.0f);
  return false;
}

bool SGAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  static const Pattern kCityAndPostcode(L"(.+)\\s+(\\S+)");
  static const Pattern kStreetCityAndPostcode(L"(.+)\\s+(\\S+)\\s+(\\S+)");
  const auto setCityAndPostcode = [&](int line, const std::wstring& city,
                                      const std::wstring& postcode) {
    const Field& source = address.lines[line];
    if (!city.empty()) address.City = copyOf(source, city, source.getConfidence());
    if (!postcode.empty()) address.Zip = copyOf(source, postcode, source.getConfidence());
  };
  if (!lineValue(address, 2).empty()) {
    const auto [city, postcode] = splitBy(lineValue(address, 2), {&kCityAndPostcode}, true);
    address.AddressLine1 = address.lines[0];
    address.AddressLine2 = address.lines[1];
    address.Address = address.AddressLine1;
    address.Address.setValue(lineValue(address, 0) + L" " + lineValue(address, 1));
    address.City = copyOf(address.lines[2], city, address.lines[2].getConfidence());
    setCityAndPostcode(2, L"", postcode);
  } else if (!lineValue(address, 1).empty()) {
    const auto [city, postcode] = splitBy(lineValue(address, 1), {&kCityAndPostcode}, true);
    address.AddressLine1 = address.lines[0];
    address.Address = address.AddressLine1;
    address.City = copyOf(address.lines[1], city, address.lines[1].getConfidence());
    setCityAndPostcode(1, L"", postcode);
  } else {
    const std::wstring& line = lineValue(address, 0);
    const auto match = kStreetCityAndPostcode.matchWhole(line);
    address.AddressLine1 =
        copyOf(address.lines[0], match ? (*match)[1] : line, address.lines[0].getConfidence());
    address.Address = address.AddressLine1;
    if (match) setCityAndPostcode(0, (*match)[2], (*match)[3]);
  }
  setCountry(address, L"Singapore", L"SGP", 1.0f);
  return false;
}

bool THAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  setCountry(address, L"Thailand", L"THA", 1.0f);
  return false;
}

}  // namespace tavex::vel::validation
