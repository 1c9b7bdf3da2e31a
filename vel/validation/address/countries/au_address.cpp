#include "vel/validation/address/countries/au_address.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "vel/validation/address/address_helpers.h"
#include "vel/validation/address/street_repairs.h"
#include "vel/validation/engines/pattern.h"

namespace tavex::vel::validation {
namespace {

struct Patterns {
  Pattern trailingJunk{L"[^A-Z0-9-]+$"};
  Pattern looseState{L"^(.*?)[,. ]{1,2}(\\w{2,3})[,. ]{1,2}(.{4})$"};
  Pattern cityStatePostcode{L"^(.*?)[,. ]{1,2}([A-Z]{2,3})[,. ]{1,2}(\\d*)$"};
  Pattern streetJunk{L"[^ #a-zA-Z0-9/-]"};
  Pattern trailingSpace{L"\\s+$"};
  Pattern ordinal{L"((ST)|(ND)|(RD)|(TH))$"};
  Pattern direction{L"^((N[EW]?)|(NORTH)|(S[EW]?)|(SOUTH)|(E(AST)?)|(W(EST)?))$"};
  Pattern streetType{
      L"(RD)|(RO)|(ST)|(5T)|(AVE)|(AUE)|(LN)|(LM)|(LANE)|(LANI)|(IN)|(DR)|(OR)|(DRIVE)|(DHIVE)|"
      L"(CT)|(C1)"};
  Pattern unit{
      L".*(((APT)|(APARTMENT)|(FLOOR)|(F0OR)|(UNIT)|(IINIT)|(IJNIT)|(UNOT)|(\\#))\\s*"
      L"[A-Z0-9-]+)$"};
  Pattern floor{L".*((FLOOR)|(F 0OR))$"};
  Pattern stateCode{L"AAT|ACT|HIMI|JBT|NSW|NT|QLD|SA|TAS|VIC|WA"};
};

const Patterns& patterns() {
  static const Patterns kPatterns;
  return kPatterns;
}

// Misread street types, replaced only as the whole last word of the street.
constexpr Replacement kStreetTypeRepairs[] = {
    {L"RO", L"RD"}, {L"OR", L"DR"},     {L"DHIVE", L"DRIVE"}, {L"DRIV", L"DRIVE"}, {L"LM", L"LN"},
    {L"IN", L"LN"}, {L"LANI", L"LANE"}, {L"AUE", L"AVE"},     {L"5T", L"ST"},      {L"C1", L"CT"},
};
constexpr Replacement kMisreadUnitKeywords[] = {
    {L"IINIT", L"UNIT"}, {L"IJNIT", L"UNIT"}, {L"UNOT", L"UNIT"}};
constexpr wchar_t kHalf[] = L"1/2";

const std::wstring& lineValue(const ValidationAddress& address, int line) {
  return address.lines[line].getValue();
}

bool isAHouseNumber(const std::wstring& token) {
  return !token.empty() && !patterns().ordinal.search(token) &&
         2 * countDigits(token) > token.size();
}

// Digits and ST, ND, RD or TH, as in 1ST: a street's number, not a house number glued to a name.
bool isOrdinalName(const std::wstring& name) {
  const size_t digits = std::ranges::find_if_not(name, isDigit) - name.begin();
  if (digits == 0 || name.size() != digits + 2) return false;
  const std::wstring_view ending(name.data() + digits, 2);
  return ending == L"ST" || ending == L"ND" || ending == L"RD" || ending == L"TH";
}

std::wstring inferStateFromString(const std::wstring& text) {
  const auto match =
      patterns().cityStatePostcode.matchWhole(patterns().trailingJunk.replaceIn(text, L""));
  return match ? (*match)[2] : std::wstring();
}

bool inferStateFromLine(ValidationAddress& address, int line) {
  std::wstring state = inferStateFromString(lineValue(address, line));
  if (state.empty()) return false;
  const Field& source = address.lines[line];
  address.State = copyOf(source, std::move(state), source.getConfidence());
  return true;
}

void inferState(ValidationAddress& address) {
  const int suburbLine = !lineValue(address, 2).empty()   ? 2
                         : !lineValue(address, 1).empty() ? 1
                                                          : 0;
  if (inferStateFromLine(address, suburbLine)) return;
  for (int line = 3; line >= 0; --line) {
    const std::wstring cleaned = patterns().trailingJunk.replaceIn(lineValue(address, line), L"");
    if (const auto match = patterns().looseState.matchWhole(cleaned)) {
      const Field& source = address.lines[line];
      address.State = copyOf(source, (*match)[2], source.getConfidence());
      return;
    }
  }
}

// Suburb, state and postcode, all copies of `line` that keep its confidence.
void handleCityStateZipLine(const std::wstring& text, ValidationAddress& address, int line) {
  const Field& source = address.lines[line];
  const std::wstring cleaned = patterns().trailingJunk.replaceIn(upperCased(text), L"");
  if (const auto match = patterns().cityStatePostcode.matchWhole(cleaned)) {
    address.City = copyOf(source, (*match)[1], source.getConfidence());
    if (address.State.getValue().empty()) {
      address.State = copyOf(source, (*match)[2], source.getConfidence());
    }
    address.Zip = copyOf(source, (*match)[3], source.getConfidence());
    return;
  }
  // From the end: what follows the postcode, the postcode, the state.
  std::vector<std::wstring> tokens = splitAtBlanks(cleaned);
  if (tokens.size() >= 3 && isAllDigits(tokens[tokens.size() - 2])) tokens.pop_back();
  if (tokens.size() >= 2 && isAllDigits(tokens.back())) {
    address.Zip = copyOf(source, tokens.back(), source.getConfidence());
    tokens.pop_back();
  }
  if (tokens.size() >= 2 && patterns().stateCode.matches(tokens.back())) {
    address.State = copyOf(source, tokens.back(), source.getConfidence());
    tokens.pop_back();
  }
  address.City = copyOf(source, join(tokens, L" "), source.getConfidence());
}

void handleOneLineAddress(ValidationAddress& address) {
  const std::wstring line =
      patterns().trailingJunk.replaceIn(upperCased(lineValue(address, 0)), L"");
  const size_t comma = line.find(L',');
  const bool hasComma = comma != std::wstring::npos;
  handleCityStateZipLine(hasComma ? line.substr(comma + 1) : line, address, 0);
  address.AddressLine1 = copyOf(address.lines[0], hasComma ? line.substr(0, comma) : L"",
                                address.lines[0].getConfidence());
}

std::wstring replacedLastWord(const std::wstring& text, std::span<const Replacement> table) {
  const size_t start = text.rfind(L' ') + 1;
  const std::wstring_view last(text.data() + start, text.size() - start);
  return text.substr(0, start) + replacedToken(last, table);
}

// House number, direction, name and the rest, with the misreadings of each repaired.
std::wstring rebuiltStreet(const std::wstring& street) {
  const std::wstring cleaned =
      patterns().trailingSpace.replaceIn(patterns().streetJunk.replaceIn(street, L""), L"");
  const std::vector<std::wstring> tokens = splitAtBlanks(cleaned);
  const size_t typeTokens = patterns().streetType.matches(tokens.back()) ? 1 : 0;
  const size_t houseNumberLimit = tokens.size() - std::min(tokens.size(), 1 + typeTokens);

  std::wstring houseNumber, direction, name, rest;
  size_t next = 0;
  for (; next < houseNumberLimit && isAHouseNumber(tokens[next]); ++next) {
    if (tokens[next] == kHalf) houseNumber += L" ";
    houseNumber += tokens[next];
  }
  if (next + 1 < tokens.size() && patterns().direction.search(tokens[next])) {
    direction = tokens[next++];
  }
  if (next < tokens.size()) name = tokens[next++];
  for (; next < tokens.size(); ++next) {
    if (!rest.empty() && !tokens[next].empty()) rest += L" ";
    rest += tokens[next];
  }

  if (houseNumber.empty() && direction.empty() && !isOrdinalName(name)) {
    const size_t digits = std::ranges::find_if_not(name, isDigit) - name.begin();
    if (digits > 0 && digits < name.size()) {
      houseNumber = name.substr(0, digits);
      name.erase(0, digits);
    }
  }
  // The last character may be a letter of the number, as in 12A.
  if (houseNumber.size() >= 2)
    mapCharacters(houseNumber, houseNumber.size() - 1, kHouseNumberRepairs);
  if (!name.empty() && !patterns().ordinal.search(name) && !isAHouseNumber(name)) {
    mapCharacters(name, name.size(), kNameRepairs);
  }
  rest = replacedLastWord(rest, kStreetTypeRepairs);
  return joinNonEmpty({houseNumber, direction, name, rest}, L" ");
}

bool isUnitOrFloor(const std::wstring& text) {
  return patterns().unit.matches(text) || patterns().floor.matches(text);
}

std::wstring repairedUnit(const std::wstring& unit) {
  for (const Replacement& keyword : kMisreadUnitKeywords) {
    if (unit.starts_with(keyword.from))
      return std::wstring(keyword.to) + unit.substr(keyword.from.size());
  }
  if (unit.ends_with(L"F 0OR")) return unit.substr(0, unit.size() - 5) + L"FLOOR";
  return unit;
}

// A unit or floor line is kept in its place; any other second line is dropped.
void improveStreetAddress(ValidationAddress& address) {
  std::wstring street = address.AddressLine1.getValue();
  std::wstring extra = address.AddressLine2.getValue();
  const bool isUnitBelow = !extra.empty() && isUnitOrFloor(extra) && !isUnitOrFloor(street);
  if (!extra.empty() && !isUnitBelow) std::swap(street, extra);
  street = rebuiltStreet(street);
  extra = isUnitOrFloor(extra) ? repairedUnit(extra) : L"";

  address.Address = address.AddressLine1;
  if (extra.empty()) {
    address.Address.setValue(street);
    address.AddressLine1.setValue(street);
    address.AddressLine2 = Field();
  } else if (isUnitBelow) {
    address.Address.setValue(street + L" " + extra);
    address.AddressLine1.setValue(street);
    address.AddressLine2.setValue(extra);
  } else {
    address.Address.setValue(extra + L" " + street);
    address.AddressLine1.setValue(extra);
    address.AddressLine2.setValue(street);
  }
}

}  // namespace

bool AUAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  if (address.State.getValue().empty()) inferState(address);
  if (!lineValue(address, 2).empty()) {
    handleCityStateZipLine(lineValue(address, 2), address, 2);
    address.AddressLine1 = address.lines[0];
    address.AddressLine2 = address.lines[1];
  } else if (!lineValue(address, 1).empty()) {
    handleCityStateZipLine(lineValue(address, 1), address, 1);
    address.AddressLine1 = address.lines[0];
  } else {
    handleOneLineAddress(address);
  }
  improveStreetAddress(address);
  setCountry(address, L"Australia", L"AUS", 1.0f);
  return true;
}

}  // namespace tavex::vel::validation
