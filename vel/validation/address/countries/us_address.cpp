// Which line of a United States address holds what, by the number of lines.

#include "vel/validation/address/countries/us_address.h"
#include "vel/validation/address/address_helpers.h"

namespace tavex::vel::validation {
namespace {

constexpr wchar_t kConsular[] = L"CONSULAR";
// A line at least this long below the city line is taken for the city, state and ZIP line.
constexpr size_t kLongCityLineCharacters = 10;

// The reference points into the address, so a caller that rewrites the line or needs the old text
// must take a copy first.
const std::wstring& lineValue(const ValidationAddress& address, int line) {
  return address.lines[line].getValue();
}

}  // namespace

// The position ties each text to a member of USPatterns, because get() fills the members by index;
// a text inserted or moved here must move there as well. The designator and unit texts list
// misreadings such as '5T' and 'IINIT' on purpose, since the street line repairs them after the
// match.
const std::array<const wchar_t*, 11> USPatterns::kTexts = {
    L"[^A-Z0-9-]+$",
    L"(\\d{5})\\s?(\\D?\\d{4})?$",
    L"^(.*?),? ([A-Z]*) (\\d*)$",
    L"^(.*?)[,. ]{1,2}([A-Z]{2})[,. ]{1,2}(\\d*)$",
    L"^(.*?)[,. ]{1,2}(.{2})[,. ]{1,2}(.{5})$",
    L"((1ST)|(2ND)|(3RD)|([4-9]TH)|([1-9][0-9]TH)|([1-9][0-9][0-9]TH))",
    L"^((N[EW]?)|(NORTH)|(S[EW]?)|(SOUTH)|(E(AST)?)|(W(EST)?))$",
    L"[^A-Z0-9 ]",
    L"(RD)|(RO)|(ST)|(5T)|(AVE)|(AUE)|(AVENUE)|(LN)|(LM)|(LANE)|(LANI)|(IN)|(DR)|(OR)|(DRIVE)|"
    L"(DHIVE)|(CT)|(C1)|(PL)|(PLACE)|(WAY)",
    L".*(((APT|UNIT|IINIT|IJNIT|UNOT|\\#)\\s*[A-Z0-9-]+)|([1-9]FL))$",
    L"^(NW|NE|SE|SW|N|E|S|W)$",
};

const USPatterns& USPatterns::get() {
  static const USPatterns kPatterns{Pattern(kTexts[0]), Pattern(kTexts[1]), Pattern(kTexts[2]),
                                    Pattern(kTexts[3]), Pattern(kTexts[4]), Pattern(kTexts[5]),
                                    Pattern(kTexts[6]), Pattern(kTexts[7]), Pattern(kTexts[8]),
                                    Pattern(kTexts[9]), Pattern(kTexts[10])};
  return kPatterns;
}

// The state comes first because it selects the city and street dictionaries. The layout handler
// then fills the fields, and improveStreetAddress rebuilds the street from what the handler left
// in AddressLine1 and AddressLine2, so it has to run after it. The engine must not be null.
bool USAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine* engine) {
  engine_ = engine;
  // A dictionary kept from an earlier address could belong to another state.
  cityDb_ = nullptr;
  const std::wstring& state = address.State.getValue();
  if (state.empty() || state == kConsular) inferState(address);

  bool isValid = false;
  if (!lineValue(address, 3).empty()) {
    isValid = handleFourLineAddress(address);
  } else if (!lineValue(address, 2).empty()) {
    isValid = handleThreeLineAddress(address);
  } else if (!lineValue(address, 1).empty()) {
    isValid = handleTwoLineAddress(address);
  } else {
    isValid = handleOneLineAddress(address);
  }
  improveStreetAddress(address);
  setCountry(address, L"United States of America", L"USA", kConfirmedConfidence);
  return isValid;
}

// 'AUSTIN, TX 78701-1234' loses its extension, matches as city 'AUSTIN', state 'TX' and ZIP
// '78701', and gives 'TX'. Text without that shape gives an empty string.
std::wstring USAddressValidationEngine::inferStateFromString(const std::wstring& text) const {
  const std::wstring cleaned =
      patterns_.zip.replaceIn(patterns_.trailingJunk.replaceIn(text, L""), L"$1");
  const auto match = patterns_.cityStateZip.matchWhole(cleaned);
  return match ? (*match)[2] : std::wstring();
}

bool USAddressValidationEngine::inferStateFromLine(ValidationAddress& address, int line) const {
  std::wstring state = inferStateFromString(lineValue(address, line));
  if (state.empty()) return false;
  address.State = copyOf(address.lines[line], std::move(state), kFoundConfidence);
  return true;
}

// Tries the strict pattern on the lines where the layout expects the state, then the loose one on
// each line. If nothing matches, State keeps its value, which may be 'CONSULAR'.
void USAddressValidationEngine::inferState(ValidationAddress& address) const {
  bool isFound = false;
  if (!lineValue(address, 3).empty()) {
    isFound = inferStateFromLine(address, 3);
  } else if (!lineValue(address, 2).empty()) {
    isFound = inferStateFromLine(address, 2) || inferStateFromLine(address, 1);
    if (!isFound) {
      std::wstring state =
          inferStateFromString(lineValue(address, 1) + L" " + lineValue(address, 2));
      if (!state.empty()) {
        address.State = copyOf(address.lines[1], std::move(state), kFoundConfidence);
        return;
      }
    }
  } else {
    isFound = inferStateFromLine(address, lineValue(address, 1).empty() ? 0 : 1);
  }
  if (isFound) return;

  // The loose pattern accepts any two characters as state and any five as ZIP, so '787O1' with a
  // letter O still passes. Going from the bottom up favours the lines where city and state usually
  // stand.
  for (int line = 3; line >= 0; --line) {
    const std::wstring cleaned = patterns_.zip.replaceIn(
        patterns_.trailingJunk.replaceIn(lineValue(address, line), L""), L"$1");
    if (const auto match = patterns_.looseCityStateZip.matchWhole(cleaned)) {
      address.State = copyOf(address.lines[line], (*match)[2], kFoundConfidence);
      return;
    }
  }
}

bool USAddressValidationEngine::handleFourLineAddress(ValidationAddress& address) {
  const bool isValid = handleCityStateZipLine(lineValue(address, 2) + L" " + lineValue(address, 3),
                                              address, 2, 2, 3);
  handleAddressLine1(lineValue(address, 0), address, 0);
  address.AddressLine2 = copyOf(address.lines[1], lineValue(address, 1), kFoundConfidence);
  return isValid;
}

bool USAddressValidationEngine::handleThreeLineAddress(ValidationAddress& address) {
  const std::wstring secondLine = lineValue(address, 1);
  if (patterns_.streetDesignator.matches(secondLine) || patterns_.unit.matches(secondLine)) {
    const bool isValid = handleCityStateZipLine(lineValue(address, 2), address, 2, 2, 2);
    handleAddressLine1(lineValue(address, 0), address, 0);
    address.AddressLine2 = copyOf(address.lines[1], secondLine, kFoundConfidence);
    return isValid;
  }
  // A city line that the dictionary knows makes the line below it noise.
  if (isThisCityStateZip(secondLine, lowBytes(address.State.getValue()))) {
    address.lines[2].setValue(L"");
  }
  // Read only after the possible clearing above, so a line dismissed as noise counts as empty in
  // the choice below.
  const std::wstring thirdLine = lineValue(address, 2);

  int cityLine = 0;  // 0 while neither line alone is the city line.
  if (!patterns_.cityStateZip.matches(thirdLine) && !patterns_.zip.matches(thirdLine)) {
    if (patterns_.cityStateZip.matches(secondLine)) {
      cityLine = 1;
    } else if (!patterns_.streetDesignator.matches(secondLine) &&
               countDigits(thirdLine) < countDigits(secondLine)) {
      cityLine = 1;
    }
  }
  if (cityLine == 0 && thirdLine.size() >= kLongCityLineCharacters &&
      !patterns_.zip.matches(thirdLine)) {
    cityLine = 2;
  }
  if (cityLine == 0) {
    handleCityStateZipLine(secondLine + L" " + thirdLine, address, 1, 1, 2);
  } else {
    handleCityStateZipLine(lineValue(address, cityLine), address, cityLine, cityLine, cityLine);
  }
  handleAddressLine1(lineValue(address, 0), address, 0);
  if (cityLine != 0) {
    // Swaps 1 and 2: the line that is not the city line becomes the second street line, empty if
    // it was cleared above.
    const int otherLine = 3 - cityLine;
    address.AddressLine2 =
        copyOf(address.lines[otherLine], lineValue(address, otherLine), kFoundConfidence);
  }
  return false;
}

bool USAddressValidationEngine::handleTwoLineAddress(ValidationAddress& address) {
  const bool isValid = handleCityStateZipLine(lineValue(address, 1), address, 1, 1, 1);
  handleAddressLine1(lineValue(address, 0), address, 0);
  return isValid;
}

// The first comma divides street from city: '123 MAIN ST, AUSTIN TX 78701' gives the street '123
// MAIN ST' and leaves the rest to the city split. Without a comma the whole line goes to the city
// split and the street stays empty.
bool USAddressValidationEngine::handleOneLineAddress(ValidationAddress& address) {
  const std::wstring line = patterns_.zip.replaceIn(
      patterns_.trailingJunk.replaceIn(upperCased(lineValue(address, 0)), L""), L"$1");
  const size_t comma = line.find(L',');
  const std::wstring street = comma == std::wstring::npos ? L"" : line.substr(0, comma);
  const std::wstring rest = comma == std::wstring::npos ? line : line.substr(comma + 1);
  const bool isValid = handleCityStateZipLine(rest, address, 0, 0, 0);
  handleAddressLine1(street, address, 0);
  return isValid;
}

}  // namespace tavex::vel::validation
