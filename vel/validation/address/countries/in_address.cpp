#include "vel/validation/address/countries/in_address.h"

#include <list>

#include "jnx/utilities/io.h"
#include "vel/validation/address/address_helpers.h"
#include "vel/validation/address/combined_text.h"
#include "vel/validation/address/street_lines.h"
#include "vel/validation/engines/pattern.h"

namespace tavex::vel::validation {

const std::set<std::wstring> INDIAN_STATE_NAMES = {
    L"ANDAMAN AND NICOBAR",
    L"ANDAMAN AND NICOBAR ISLANDS",
    L"ANDHRA PRADESH",
    L"ARUNACHAL PRADESH",
    L"ASSAM",
    L"BIHAR",
    L"CHANDIGARH",
    L"CHHATTISGARH",
    L"DAMAN AND DIU",
    L"GOA",
    L"GUJARAT",
    L"HARYANA",
    L"HIMACHAL PRADESH",
    L"JAMMU AND KASHMIR",
    L"JHARKHAND",
    L"KARNATAKA",
    L"KERALA",
    L"LAKSHADWEEP",
    L"MADHYA PRADESH",
    L"MAHARASHTRA",
    L"MANIPUR",
    L"MEGHALAYA",
    L"MIZORAM",
    L"NAGALAND",
    L"DELHI",
    L"NATIONAL CAPITAL TERRITORY OF DELHI",
    L"ODISHA",
    L"PUDUCHERRY",
    L"PUNJAB",
    L"RAJASTHAN",
    L"SIKKIM",
    L"TAMIL NADU",
    L"TELANGANA",
    L"TRIPURA",
    L"UTTAR PRADESH",
    L"UTTARAKHAND",
    L"WEST BENGAL",
};

const std::map<std::wstring, std::wstring> INDIAN_STATE_ALIASES = {{L"UP", L"UTTAR PRADESH"}};

namespace {

using jnx::utilities::Io;

struct Patterns {
  Pattern digits{L"\\d+"};
  Pattern dictionaryEntry{L"^(.*?), (.*), (\\d+)$"};
  Pattern delhiEnding{L".*?((NEW\\s+)?DELHI)$"};
};

const Patterns& patterns() {
  static const Patterns kPatterns;
  return kPatterns;
}

constexpr wchar_t kAadhaar[] = L"Aadhaar";
constexpr wchar_t kDelhi[] = L"DELHI";
constexpr wchar_t kWordDelimiters[] = L" ,.-\n";
constexpr wchar_t kTrimmed[] = L",.- \n";
constexpr size_t kPinDigits = 6;
constexpr size_t kMaxNameWords = 4;
constexpr int kLowCap = 3;
constexpr int kHighCap = 8;

CombinedText lastTokens(const std::vector<CombinedText>& tokens, size_t count) {
  return CombinedText::join(tokens.end() - static_cast<std::ptrdiff_t>(count), tokens.end(), L" ");
}

bool isMostlyLowerCase(const std::wstring& text) {
  const auto lower = std::ranges::count_if(text, [](wchar_t c) { return c >= L'a' && c <= L'z'; });
  const auto upper = std::ranges::count_if(text, [](wchar_t c) { return c >= L'A' && c <= L'Z'; });
  return lower > upper;
}

std::wstring capitalized(std::wstring text) {
  capitalize(text);
  return text;
}

// The PIN code: up to six digits in the last tokens; else a last token with a digit, misread.
CombinedText takePinCode(std::vector<CombinedText>& tokens) {
  std::list<CombinedText> parts;
  size_t total = 0;
  while (tokens.size() >= 2) {
    const CombinedText& last = tokens.back();
    if (!patterns().digits.matches(last.text) || last.size() + total > kPinDigits) break;
    total += last.size();
    parts.push_front(last);
    tokens.pop_back();
    if (total >= kPinDigits || tokens.size() < 2) break;
  }
  if (parts.empty() && !tokens.empty() && countDigits(tokens.back().text) > 0) {
    parts.push_back(tokens.back());
    tokens.pop_back();
  }
  return CombinedText::join(parts.begin(), parts.end(), L"");
}

}  // namespace

void capitalize(std::wstring& text) {
  for (wchar_t& c : text) {
    if (!isSpace(c) && c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
}

const Field& INAddressValidationEngine::lineOf(const CombinedText& text) const {
  return *sources_[text.lineIndices.front()];
}

const CombinedText& INAddressValidationEngine::stateSource(const Parts& parts) const {
  return parts.state.empty() ? parts.pin : parts.state;
}

CombinedText INAddressValidationEngine::textBefore(const Parts& parts,
                                                   const CombinedText& part) const {
  return parts.joined.until(part.lineIndices.front(), part.charIndices.front());
}

bool INAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine* engine) {
  const bool isAadhaar = address.State.getValue() == kAadhaar;
  std::vector<std::wstring> lines;
  for (const FilledLine& line : filledLines(address)) {
    sources_.push_back(line.field);
    lines.push_back(line.value());
  }
  Parts parts;
  parts.joined.set(lines);
  parts.isLowerCase = isMostlyLowerCase(parts.joined.text);
  parts.tokens = parts.joined.tokenize(kWordDelimiters);
  parts.pin = takePinCode(parts.tokens);
  findState(parts);

  const Fast* dictionary = engine->useCityDatabase() ? engine->getCityDb("IN") : nullptr;
  const bool isConfirmed = dictionary != nullptr && confirmCity(parts, *dictionary, address);
  if (!isConfirmed) placeCity(parts, address);
  if (isAadhaar) address.City = Field();
  setStreetLines(parts, isAadhaar, address);
  setCountry(address, L"India", L"IND", kConfirmedConfidence);
  return isConfirmed;
}

// By name, the longest of the last one to four words, else by abbreviation.
void INAddressValidationEngine::findState(Parts& parts) const {
  std::vector<CombinedText>& tokens = parts.tokens;
  size_t stateWords = 0;
  for (size_t words = 1; words <= kMaxNameWords && words < tokens.size(); ++words) {
    CombinedText candidate = lastTokens(tokens, words);
    if (INDIAN_STATE_NAMES.contains(upperCased(candidate.text))) {
      parts.state = std::move(candidate);
      stateWords = words;
    }
  }
  if (stateWords == 0 && tokens.size() >= 2) {
    if (const auto alias = INDIAN_STATE_ALIASES.find(upperCased(tokens.back().text));
        alias != INDIAN_STATE_ALIASES.end()) {
      parts.state = tokens.back();
      parts.state.replace(parts.isLowerCase ? capitalized(alias->second) : alias->second);
      stateWords = 1;
    }
  }
  if (stateWords == 1 && upperCased(tokens.back().text) == kDelhi &&
      upperCased(tokens[tokens.size() - 2].text) != kDelhi) {
    parts.state = {};  // As in NEW DELHI, the word belongs to the city.
  } else {
    tokens.resize(tokens.size() - stateWords);
  }
  const bool isPinCode = patterns().digits.matches(parts.pin.text);
  parts.stateValue = !parts.state.empty() ? parts.state.text
                     : isPinCode          ? stateFromZip(parts.pin.text)
                                          : L"";
}

// The last one to four words, with state and PIN code, as an entry of the dictionary.
bool INAddressValidationEngine::confirmCity(Parts& parts, const Fast& dictionary,
                                            ValidationAddress& address) const {
  const auto caseOf = [&](const std::wstring& text) {
    return parts.isLowerCase ? capitalized(text) : text;
  };
  for (size_t words = 1; words <= kMaxNameWords && words < parts.tokens.size(); ++words) {
    const CombinedText candidate = lastTokens(parts.tokens, words);
    const std::wstring query =
        upperCased(candidate.text + L", " + parts.stateValue + L" " + parts.pin.text);
    const auto hit =
        closeEntry(dictionary, Io::toUTF8(query), errorCap(query.size(), kLowCap, kHighCap));
    if (!hit) continue;
    const auto entry = patterns().dictionaryEntry.matchWhole(Io::fromUTF8(hit->word));
    if (!entry) continue;
    const CombinedText& state = stateSource(parts);
    address.City = copyOf(lineOf(candidate), caseOf((*entry)[1]), kConfirmedConfidence);
    address.State = copyOf(lineOf(state.empty() ? candidate : state), caseOf((*entry)[2]),
                           kConfirmedConfidence);
    address.Zip = copyOf(lineOf(parts.pin.empty() ? candidate : parts.pin), (*entry)[3],
                         kConfirmedConfidence);
    parts.city = candidate;
    return true;
  }
  return false;
}

// PIN code and state as found; the city after the last separator before them.
void INAddressValidationEngine::placeCity(Parts& parts, ValidationAddress& address) const {
  if (!parts.pin.empty()) address.Zip = copyOf(lineOf(parts.pin), parts.pin.text, kFoundConfidence);
  if (const CombinedText& state = stateSource(parts); !state.empty()) {
    address.State = copyOf(lineOf(state), parts.stateValue, kFoundConfidence);
  }
  CombinedText rest = !parts.state.empty() ? textBefore(parts, parts.state)
                      : !parts.pin.empty() ? textBefore(parts, parts.pin)
                                           : parts.joined;
  rest.trimR(kTrimmed);
  const std::wstring upper = upperCased(rest.text);
  size_t separator = upper.find_last_of(L",.-\n");
  if (separator == std::wstring::npos) separator = upper.rfind(L' ');
  // The city begins after `cut`; -1 takes all of the rest, and below that there is none.
  long cut = separator == std::wstring::npos ? -2 : static_cast<long>(separator);
  if (const auto delhi = patterns().delhiEnding.matchWhole(upper)) {
    cut = static_cast<long>(rest.size()) - 1 - static_cast<long>(delhi->length(1));
  }
  if (cut < -1) return;
  const auto start = static_cast<size_t>(cut + 1);
  parts.city = start == 0 ? rest : rest.range(start, rest.size() - start);
  parts.city.trimL(kTrimmed);
  if (parts.city.empty()) return;
  std::wstring value = parts.city.text;
  std::ranges::replace(value, L'\n', L' ');
  address.City = copyOf(lineOf(parts.city), value, kFoundConfidence);
}

// What stands before the city; without one, before the state or the PIN code.
void INAddressValidationEngine::setStreetLines(const Parts& parts, bool isAadhaar,
                                               ValidationAddress& address) const {
  CombinedText street = !isAadhaar && !parts.city.empty() ? textBefore(parts, parts.city)
                        : !parts.state.empty()            ? textBefore(parts, parts.state)
                        : !parts.pin.empty()              ? textBefore(parts, parts.pin)
                                                          : parts.joined;
  street.trimR(kTrimmed);
  std::vector<StreetLine> streets;
  for (const CombinedText& part : street.tokenize(L"\n")) {
    streets.push_back({&lineOf(part), part.text});
  }
  validation::setStreetLines(address, streets, kFoundConfidence, std::nullopt);
}

}  // namespace tavex::vel::validation
