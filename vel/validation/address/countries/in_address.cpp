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

bool INAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine* engine) {
  const bool isAadhaar = address.State.getValue() == kAadhaar;
  std::vector<const Field*> sources;
  std::vector<std::wstring> lines;
  for (const FilledLine& line : filledLines(address)) {
    sources.push_back(line.field);
    lines.push_back(line.value());
  }
  const auto lineOf = [&](const CombinedText& text) -> const Field& {
    return *sources[text.lineIndices.front()];
  };
  CombinedText joined;
  joined.set(lines);
  const bool isLowerCase = isMostlyLowerCase(joined.text);
  std::vector<CombinedText> tokens = joined.tokenize(kWordDelimiters);

  const CombinedText pin = takePinCode(tokens);
  const std::wstring pinState = patterns().digits.matches(pin.text) ? stateFromZip(pin.text) : L"";

  CombinedText state;
  size_t stateWords = 0;
  for (size_t words = 1; words <= kMaxNameWords && words < tokens.size(); ++words) {
    CombinedText candidate = lastTokens(tokens, words);
    if (INDIAN_STATE_NAMES.contains(upperCased(candidate.text))) {
      state = std::move(candidate);
      stateWords = words;
    }
  }
  if (stateWords == 0 && tokens.size() >= 2) {
    if (const auto alias = INDIAN_STATE_ALIASES.find(upperCased(tokens.back().text));
        alias != INDIAN_STATE_ALIASES.end()) {
      state = tokens.back();
      state.replace(isLowerCase ? capitalized(alias->second) : alias->second);
      stateWords = 1;
    }
  }
  if (stateWords == 1 && upperCased(tokens.back().text) == kDelhi &&
      (tokens.size() < 2 || upperCased(tokens[tokens.size() - 2].text) != kDelhi)) {
    state = {};  // As in NEW DELHI, the word belongs to the city.
  } else {
    tokens.resize(tokens.size() - stateWords);
  }
  const std::wstring stateValue = state.empty() ? pinState : state.text;

  // The line of the state: the state's own, or the PIN code's.
  const CombinedText& stateSource = state.empty() ? pin : state;
  CombinedText city;
  bool isConfirmed = false;
  const Fast* dictionary = engine->useCityDatabase() ? engine->getCityDb("IN") : nullptr;
  for (size_t words = 1; dictionary != nullptr && words <= kMaxNameWords && words < tokens.size();
       ++words) {
    const CombinedText candidate = lastTokens(tokens, words);
    const std::wstring query = upperCased(candidate.text + L", " + stateValue + L" " + pin.text);
    const auto hit =
        closeEntry(*dictionary, Io::toUTF8(query), errorCap(query.size(), kLowCap, kHighCap));
    if (!hit) continue;
    const auto entry = patterns().dictionaryEntry.matchWhole(Io::fromUTF8(hit->word));
    if (!entry) continue;
    const auto caseOf = [&](const std::wstring& text) {
      return isLowerCase ? capitalized(text) : text;
    };
    address.City = copyOf(lineOf(candidate), caseOf((*entry)[1]), kConfirmedConfidence);
    address.State = copyOf(lineOf(stateSource.empty() ? candidate : stateSource),
                           caseOf((*entry)[2]), kConfirmedConfidence);
    address.Zip = copyOf(lineOf(pin.empty() ? candidate : pin), (*entry)[3], kConfirmedConfidence);
    city = candidate;
    isConfirmed = true;
    break;
  }

  const auto textBefore = [&](const CombinedText& part) {
    return joined.until(part.lineIndices.front(), part.charIndices.front());
  };
  // What stands before the state, or before the PIN code.
  const auto beforeStateAndPin = [&] {
    return !state.empty() ? textBefore(state) : !pin.empty() ? textBefore(pin) : joined;
  };
  if (city.empty()) {
    if (!pin.empty()) address.Zip = copyOf(lineOf(pin), pin.text, kFoundConfidence);
    if (!stateSource.empty())
      address.State = copyOf(lineOf(stateSource), stateValue, kFoundConfidence);
    CombinedText rest = beforeStateAndPin();
    rest.trimR(kTrimmed);
    const std::wstring upper = upperCased(rest.text);
    size_t separator = upper.find_last_of(L",.-\n");
    if (separator == std::wstring::npos) separator = upper.rfind(L' ');
    long cut = separator == std::wstring::npos ? -2 : static_cast<long>(separator);
    if (const auto delhi = patterns().delhiEnding.matchWhole(upper)) {
      cut = static_cast<long>(rest.size()) - 1 - static_cast<long>(delhi->length(1));
    }
    if (cut >= -1) {
      const size_t start = static_cast<size_t>(cut + 1);
      city = start == 0 ? rest : rest.range(start, rest.size() - start);
      city.trimL(kTrimmed);
      if (!city.empty()) {
        std::wstring value = city.text;
        std::ranges::replace(value, L'\n', L' ');
        address.City = copyOf(lineOf(city), value, kFoundConfidence);
      }
    }
  }
  if (isAadhaar) address.City = Field();

  CombinedText street = isAadhaar || city.empty() ? beforeStateAndPin() : textBefore(city);
  street.trimR(kTrimmed);
  std::vector<StreetLine> streets;
  for (const CombinedText& part : street.tokenize(L"\n"))
    streets.push_back({&lineOf(part), part.text});
  setStreetLines(address, streets, kFoundConfidence, std::nullopt);
  setCountry(address, L"India", L"IND", kConfirmedConfidence);
  return isConfirmed;
}

}  // namespace tavex::vel::validation
