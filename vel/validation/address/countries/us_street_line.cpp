// The street line of a United States address: the state's street dictionary corrects the name,
// and the line is then taken apart and rebuilt with the usual misreadings repaired.

#include <cstddef>
#include <map>
#include <span>
#include <string_view>

#include "vel/validation/address/address_helpers.h"
#include "vel/validation/address/countries/us_address.h"
#include "vel/validation/address/street_repairs.h"

namespace tavex::vel::validation {
namespace {

constexpr Replacement kDesignatorRepairs[] = {
    {L"RO", L"RD"},     {L"OR", L"DR"},   {L"DHIVE", L"DRIVE"}, {L"LM", L"LN"}, {L"IN", L"LN"},
    {L"LANI", L"LANE"}, {L"AUE", L"AVE"}, {L"5T", L"ST"},       {L"C1", L"CT"},
};

// The street dictionaries hold names written out in full.
constexpr Replacement kExpansions[] = {
    {L"ST", L"STREET"},    {L"DR", L"DRIVE"},     {L"RD", L"ROAD"},      {L"LN", L"LANE"},
    {L"AVE", L"AVENUE"},   {L"PL", L"PLACE"},     {L"CT", L"COURT"},     {L"CIR", L"CIRCLE"},
    {L"PKWY", L"PARKWAY"}, {L"TER", L"TERRACE"},  {L"BCH", L"BEACH"},    {L"BLVD", L"BOULEVARD"},
    {L"CYN", L"CANYON"},   {L"CTR", L"CENTER"},   {L"FWY", L"FREEWAY"},  {L"HWY", L"HIGHWAY"},
    {L"JCT", L"JUNCTION"}, {L"RTE", L"ROUTE"},    {L"MT", L"MOUNT"},     {L"MTN", L"MOUNTAIN"},
    {L"TRL", L"TRAIL"},    {L"N", L"NORTH"},      {L"NO", L"NORTH"},     {L"S", L"SOUTH"},
    {L"SO", L"SOUTH"},     {L"E", L"EAST"},       {L"W", L"WEST"},       {L"NE", L"NORTHEAST"},
    {L"NW", L"NORTHWEST"}, {L"SE", L"SOUTHEAST"}, {L"SW", L"SOUTHWEST"},
};

constexpr wchar_t kHalf[] = L"1/2";
constexpr int kStreetErrors = 2;
constexpr size_t kMaxOrdinalDigits = 3;

// One to three digits and ST, ND, RD or TH: a street number such as 21ST, never a house number.
bool isOrdinal(const std::wstring& token) {
  const size_t digits = std::ranges::find_if_not(token, isDigit) - token.begin();
  if (digits == 0 || digits > kMaxOrdinalDigits || token.size() != digits + 2) return false;
  const std::wstring_view ending(token.data() + digits, 2);
  return ending == L"ST" || ending == L"ND" || ending == L"RD" || ending == L"TH";
}

bool isAHouseNumber(const std::wstring& token) {
  return !token.empty() && !isOrdinal(token) && 2 * countDigits(token) > token.size();
}

std::wstring fixStreetDesignator(const std::wstring& token) {
  return replacedToken(token, kDesignatorRepairs);
}

std::wstring normalizeStreetPart(const std::wstring& token) {
  return replacedToken(token, kExpansions);
}

// Rewrites the misread keywords of a unit and puts a blank behind the keyword; the unit's number
// gets its O and l back as digits.
std::wstring fixUnit(const std::wstring& text, const PatternMatch& unit) {
  if (!unit.matched(3)) return text;
  std::wstring fixed = text;
  const std::wstring& keyword = unit[3];
  size_t end = unit.end(3);
  if (keyword == L"IINIT" || keyword == L"IJNIT" || keyword == L"UNOT") {
    fixed.replace(unit.position(3), keyword.size(), L"UNIT");
    end = unit.position(3) + 4;
  }
  if (end < fixed.size() && fixed[end] != L' ' && keyword != L"#") fixed.insert(end++, 1, L' ');
  if (end < fixed.size() && isDigit(fixed[end])) {
    for (size_t i = end; i < fixed.size(); ++i) {
      if (fixed[i] == L'O') fixed[i] = L'0';
      if (fixed[i] == L'l') fixed[i] = L'1';
    }
  }
  return fixed;
}

// A name's misread digits become letters, token by token; numbers and ordinals stay.
std::wstring repairName(const std::wstring& name) {
  std::vector<std::wstring> tokens = splitAtBlanks(name);
  for (std::wstring& token : tokens) {
    if (isAllDigits(token) || isAHouseNumber(token) || isOrdinal(token)) continue;
    mapCharacters(token, token.size(), kNameRepairs);
  }
  return join(tokens, L" ");
}

}  // namespace

void USAddressValidationEngine::handleAddressLine1(const std::wstring& text,
                                                   ValidationAddress& address, int line) const {
  address.AddressLine1 = copyOf(address.lines[line], text, kFoundConfidence);
  if (!engine_->useStreetDatabase()) return;
  const std::vector<std::wstring> tokens = splitByWhitespace(upperCased(text));
  if (tokens.size() < 2) return;

  // The unit stays out of the look-up and is put back behind the corrected name.
  std::vector<std::wstring> nameWords, unitWords;
  std::map<std::wstring, std::wstring> abbreviations;  // Full word -> the token as read.
  for (size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i] == L"APT" || tokens[i] == L"UNIT" || !unitWords.empty()) {
      unitWords.push_back(tokens[i]);
      continue;
    }
    const bool isLast = i + 1 == tokens.size();
    const std::wstring token = isLast && patterns_.streetDesignator.matches(tokens[i])
                                   ? fixStreetDesignator(tokens[i])
                                   : tokens[i];
    std::wstring word = normalizeStreetPart(token);
    if (word != token) abbreviations[word] = token;
    nameWords.push_back(std::move(word));
  }
  if (nameWords.empty()) return;
  const Fast* dictionary = engine_->getStreetDb(lowBytes(address.State.getValue()));
  if (dictionary == nullptr) return;
  const auto hit = closeEntry(*dictionary, lowBytes(join(nameWords, L" ")), kStreetErrors);
  if (!hit) return;

  std::wstring corrected = tokens[0] + L" " + widened(hit->word);
  if (!unitWords.empty()) corrected += L" " + join(unitWords, L" ");
  if (!abbreviations.empty()) {
    std::vector<std::wstring> words = splitByWhitespace(corrected);
    for (std::wstring& word : words) {
      if (const auto found = abbreviations.find(word); found != abbreviations.end()) {
        word = found->second;
      }
    }
    corrected = join(words, L" ");
  }
  address.AddressLine1.setValue(std::move(corrected));
}

void USAddressValidationEngine::improveStreetAddress(ValidationAddress& address) const {
  std::wstring first = address.AddressLine1.getValue();
  std::wstring second = address.AddressLine2.getValue();
  std::wstring unitTail;
  // The designator may have been read as a line of its own.
  const bool isSecondDesignator = patterns_.streetDesignator.matches(second);
  if (isSecondDesignator) {
    second = fixStreetDesignator(second);
  } else {
    if (const auto unit = patterns_.unit.matchWhole(second)) second = fixUnit(second, *unit);
    if (const auto unit = patterns_.unit.matchWhole(first)) {
      const size_t start = unit->position(1);
      first = fixUnit(first, *unit);
      unitTail = first.substr(start);
      first = trimmed(first.substr(0, start));
    }
  }

  std::vector<std::wstring> tokens = splitAtBlanks(first);
  std::wstring postDirection, designator;
  if (!isSecondDesignator) {
    if (tokens.size() > 3 && patterns_.directionAbbreviation.matches(tokens.back())) {
      postDirection = tokens.back();
      tokens.pop_back();
    }
    if (tokens.size() > 2 && patterns_.streetDesignator.matches(tokens.back())) {
      designator = fixStreetDesignator(tokens.back());
      tokens.pop_back();
    }
  }
  // '4' 'TH' is one ordinal.
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (patterns_.ordinal.matches(tokens[i] + tokens[i + 1])) {
      tokens[i] += tokens[i + 1];
      tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
  }

  std::wstring houseNumber, preDirection;
  size_t next = 0;
  for (; next < tokens.size() && isAHouseNumber(tokens[next]); ++next) {
    if (tokens[next] == kHalf) houseNumber += L" ";
    houseNumber += tokens[next];
  }
  if (next + 1 < tokens.size() && patterns_.directionWord.matches(tokens[next])) {
    preDirection = tokens[next++];
  }
  std::wstring name =
      join({tokens.begin() + static_cast<std::ptrdiff_t>(next), tokens.end()}, L" ");

  // A number glued to the name, as in '123MAIN'; '5TH AVE' is a name.
  if (houseNumber.empty() && preDirection.empty() && !name.empty() &&
      !isOrdinal(name.substr(0, name.find(L' ')))) {
    const size_t digits = std::ranges::find_if_not(name, isDigit) - name.begin();
    if (digits > 0 && digits < name.size()) {
      houseNumber = name.substr(0, digits);
      name.erase(0, digits);
    }
  }
  // The last character may be a letter of the number, as in 12B.
  if (houseNumber.size() > 1)
    mapCharacters(houseNumber, houseNumber.size() - 1, kHouseNumberRepairs);
  name = repairName(name);

  first =
      joinNonEmpty({houseNumber, preDirection, name, designator, postDirection, unitTail}, L" ");
  address.Address = copyOf(address.AddressLine1, second.empty() ? first : first + L" " + second,
                           address.AddressLine1.getConfidence());
  address.AddressLine1.setValue(first);
  address.AddressLine2.setValue(second);
}

}  // namespace tavex::vel::validation
