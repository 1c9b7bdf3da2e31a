/*
 * Splits an Argentine address from its end: country first, then city and province, and what is
 * left becomes the street lines. The filled lines are joined into one upper-case text whose
 * characters remember their origin, so each part found can be copied from the input line it came
 * from. The city is sought as a spelling of Buenos Aires, then in the dictionary, and finally by
 * separators and line count. The first two report the start of the city, from which the text is
 * cut, while the last one shortens the text itself.
 */
#include "vel/validation/address/countries/ar_address.h"

#include <map>
#include <string>

#include "jnx/utilities/io.h"
#include "vel/validation/address/address_helpers.h"
#include "vel/validation/address/street_lines.h"
#include "vel/validation/engines/pattern.h"

namespace tavex::vel::validation {
namespace {

using jnx::utilities::Io;

struct Patterns {
  Pattern entry{L"(.*), (.*)"};
  Pattern buenosAires{L"C(IU)?DAD[-\\s]+DE[-\\s]+BUENOS[-\\s]+AIRES"};
  Pattern joinedToken{L"(.*)_(.*)_(.*)_(.*)"};
};

const Patterns& patterns() {
  // Built on the first call and shared by later ones.
  static const Patterns kPatterns;
  return kPatterns;
}

const std::map<std::wstring, std::wstring> ARGENTINE_COUNTRY_CODES = {{L"ARGENTINA", L"ARG"},
                                                                      {L"BRASIL", L"BRA"}};

// One token that no delimiter splits.
constexpr wchar_t kJoinedBuenosAires[] = L"CIUDAD_DE_BUENOS_AIRES";
constexpr wchar_t kBuenosAires[] = L"CIUDAD DE BUENOS AIRES";
constexpr wchar_t kWordDelimiters[] = L" ,.-\n";
constexpr wchar_t kTrimmed[] = L",.- \n";
constexpr size_t kJoinedWords = 5;
constexpr size_t kMaxCityWords = 5;
constexpr size_t kShortCityCharacters = 3;
constexpr int kLowCap = 3;
constexpr int kHighCap = 8;

CombinedText lastTokens(const std::vector<CombinedText>& tokens, size_t count,
                        const std::wstring& separator) {
  // `count` must not exceed the number of tokens; the callers see to that.
  return CombinedText::join(tokens.end() - static_cast<std::ptrdiff_t>(count), tokens.end(),
                            separator);
}

CombinedText textOf(const std::wstring& text) {
  CombinedText combined;
  combined.set(text);
  return combined;
}

std::wstring withoutLineBreaks(std::wstring text) {
  std::ranges::replace(text, L'\n', L' ');
  return text;
}

// The last comma, point, hyphen or line break, else the last blank.
size_t lastSeparator(const std::wstring& text) {
  // Punctuation or a line break wins over a later blank: "ROSARIO, SANTA FE" is cut at the comma,
  // not inside the province, while "ROSARIO CHACO" is cut at the blank.
  const size_t separator = text.find_last_of(L",.-\n");
  return separator != std::wstring::npos ? separator : text.rfind(L' ');
}

}  // namespace

const Field& ARAddressValidationEngine::lineOf(const ValidationAddress& address,
                                               int filledLine) const {
  return address.lines[filledLines_[filledLine]];
}

bool ARAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine* engine) {
  std::vector<std::wstring> lines;
  for (const FilledLine& line : filledLines(address)) {
    // Entries are only appended, so the mapping fits the first call on an object; use a new object
    // for each address.
    filledLines_.push_back(line.index);
    lines.push_back(line.value());
  }
  CombinedText remaining;
  remaining.set(lines);
  // Assigning the text directly is possible because upper-casing keeps the length, and with it the
  // match to the origins.
  remaining.text = upperCased(remaining.text);
  int spellings = 0;
  // Ends because the underscores put in do not match the pattern again. The pattern allows line
  // breaks between the words, so a name spread over two lines becomes one token too. "CDAD DE
  // BUENOS AIRES" grows from 20 to 22 characters and the origins are spread accordingly.
  while (const auto match = patterns().buenosAires.search(remaining.text)) {
    remaining.replace(match->position(0), match->length(0), kJoinedBuenosAires);
    ++spellings;
  }
  std::vector<CombinedText> tokens = remaining.tokenize(kWordDelimiters);

  // These values stand unless the last token is a key of the table; a last token "BRASIL" gives
  // "BRA" instead.
  CombinedText country = textOf(L"ARGENTINA"), countryCode = textOf(L"ARG");
  if (!tokens.empty()) {
    if (const auto code = ARGENTINE_COUNTRY_CODES.find(tokens.back().text);
        code != ARGENTINE_COUNTRY_CODES.end()) {
      country = tokens.back();
      countryCode = textOf(code->second);
      tokens.pop_back();
      // Cuts by origin because a token does not know its index in the joined text. Separators
      // before the country remain and are trimmed later.
      remaining = remaining.until(country.lineIndices.front(), country.charIndices.front());
    }
  }

  CombinedText city;
  bool isValid = placeBuenosAires(spellings, tokens, address, city);
  // A non-empty `city`, not the result of placeBuenosAires, decides whether the dictionary is
  // asked.
  if (engine->useCityDatabase() && city.empty()) {
    if (const Fast* dictionary = engine->getCityDb("AR")) {
      isValid = lookUpCity(*dictionary, tokens, address, city) || isValid;
    }
  }
  if (!city.empty()) {
    remaining = remaining.until(city.lineIndices.front(), city.charIndices.front());
    remaining.trimR(kTrimmed);
  } else {
    // Reached only when no city was confirmed, so isValid is false here and a guess by position
    // does not change that.
    placeByPosition(remaining, lines.size(), address);
  }
  // The joined form served to keep the name in one token; the record gets it back with blanks.
  for (Field* part : {&address.City, &address.State}) {
    if (part->getValue() == kJoinedBuenosAires) part->setValue(kBuenosAires);
  }

  std::vector<StreetLine> streets;
  // What remains still has its line breaks, so each street line leads back through its first
  // character to the field it came from.
  for (const CombinedText& part : remaining.tokenize(L"\n")) {
    streets.push_back({&lineOf(address, part.lineIndices.front()), part.text});
  }
  setStreetLines(address, streets, kFoundConfidence);
  address.Country = Field(0, 0, {}, L"Country", country.text, kConfirmedConfidence, 0);
  address.CountryShort =
      Field(0, 0, {}, L"CountryShort", countryCode.text, kConfirmedConfidence, 0);
  return isValid;
}

bool ARAddressValidationEngine::placeBuenosAires(int spellings,
                                                 const std::vector<CombinedText>& tokens,
                                                 ValidationAddress& address,
                                                 CombinedText& city) const {
  const size_t count = tokens.size();
  CombinedText candidate;
  // The spelling is the last token. If "AIRES" stands before it, the candidate reaches back five
  // tokens, as in CIUDAD, AUTONOMA, BUENOS, AIRES and the joined name, or to the first token when
  // there are fewer. The caller drops everything from the candidate's start on.
  if (spellings == 1 && count > 0 && patterns().joinedToken.matches(tokens.back().text)) {
    const bool isAiresBefore = count >= 2 && tokens[count - 2].text == L"AIRES";
    candidate = lastTokens(tokens, isAiresBefore ? std::min(kJoinedWords, count) : 1, L"");
  } else if (spellings == 1) {
    // Looks for the spelling further forward and takes it with all that follows, such as a postal
    // code. The first token is not tried. The empty separator does no harm, since only the
    // candidate's origins are used.
    for (size_t back = 1; back < count && candidate.empty(); ++back) {
      if (patterns().joinedToken.matches(tokens[count - back].text)) {
        candidate = lastTokens(tokens, back, L"");
      }
    }
  } else if (spellings == 2 && count >= 2) {
    // Two spellings are read as city and province, each copied from the line of its own token.
    candidate = lastTokens(tokens, 2, L" ");
    address.City = copyOf(lineOf(address, candidate.lineIndices.front()), kJoinedBuenosAires,
                          kConfirmedConfidence);
    address.State = copyOf(lineOf(address, candidate.lineIndices.back()), kJoinedBuenosAires,
                           kConfirmedConfidence);
    city = candidate;
    return false;
  }
  if (candidate.empty()) return false;
  const Field& line = lineOf(address, candidate.lineIndices.front());
  address.City = copyOf(line, kJoinedBuenosAires, kConfirmedConfidence);
  address.State = copyOf(line, kJoinedBuenosAires, kConfirmedConfidence);
  city = candidate;
  return true;
}

bool ARAddressValidationEngine::lookUpCity(const Fast& dictionary,
                                           const std::vector<CombinedText>& tokens,
                                           ValidationAddress& address, CombinedText& city) const {
  // Higher than the largest allowance, kHighCap, so the first usable hit is accepted.
  int bestErrors = 99;
  // Tries the last one to five words, but not all tokens, so that at least one is left for the
  // street.
  for (size_t words = 1; words <= kMaxCityWords && words < tokens.size(); ++words) {
    const CombinedText candidate = lastTokens(tokens, words, L" ");
    const std::string key = Io::toUTF8(candidate.text);
    // A key of 10 bytes gives 2, raised to 3; 20 bytes give 4; 50 bytes give 10, lowered to 8. The
    // length is in UTF-8 bytes, so Ñ counts twice.
    const auto hit = closeEntry(dictionary, key, errorCap(key.size(), kLowCap, kHighCap));
    // Only fewer errors replace a hit, so on a tie the shorter run of words stays.
    if (!hit || hit->errors >= bestErrors) continue;
    // Entries have the form "city, province". The first group is greedy, so the last comma with a
    // blank divides them, and an entry without one is passed over.
    const auto entry = patterns().entry.matchWhole(Io::fromUTF8(hit->word));
    if (!entry) continue;
    address.City =
        copyOf(lineOf(address, candidate.lineIndices.front()), (*entry)[1], kConfirmedConfidence);
    // The dictionary's spelling has blanks, hence kBuenosAires here. The city then serves as its
    // own province, line included.
    address.State = (*entry)[1] == kBuenosAires
                        ? address.City
                        : copyOf(lineOf(address, candidate.lineIndices.back()), (*entry)[2],
                                 kConfirmedConfidence);
    city = candidate;
    bestErrors = hit->errors;
  }
  return bestErrors < 99;
}

// Without a known city: by the number of lines and the last separators.
void ARAddressValidationEngine::placeByPosition(CombinedText& remaining, size_t lineCount,
                                                ValidationAddress& address) const {
  CombinedText text = remaining;
  text.trimR(kTrimmed);
  if (lineCount == 1) {
    // A single line offers no place to cut, so Buenos Aires is assumed at low confidence and the
    // whole line stays for the street.
    address.City = copyOf(lineOf(address, 0), kJoinedBuenosAires, kFoundConfidence);
    return;
  }
  // Returns what follows the cut and leaves what precedes it in `remaining`. `text` must be
  // trimmed first: it then ends in a character that is no separator, so the part is not empty and
  // its front() exists.
  const auto cutAt = [&](size_t cut) {
    CombinedText part = text.range(cut + 1, text.size() - cut - 1);
    part.trimL(kTrimmed);
    remaining = text.range(0, cut);
    remaining.trimR(kTrimmed);
    return part;
  };
  // Two lines without a hyphen hold street and city but no province: "MITRE 50" and "ROSARIO" give
  // the city "ROSARIO". The break is missing when the second line held just the country.
  if (lineCount == 2 && text.text.find(L'-') == std::wstring::npos) {
    const size_t lineBreak = text.text.rfind(L'\n');
    if (lineBreak == std::wstring::npos) return;
    const CombinedText part = cutAt(lineBreak);
    address.City = copyOf(lineOf(address, part.lineIndices.front()), withoutLineBreaks(part.text),
                          kFoundConfidence);
    return;
  }
  // With "MITRE 50" and "ROSARIO - SANTA FE" the hyphen yields the province "SANTA FE". The second
  // round then cuts "ROSARIO" at the line break and leaves "MITRE 50" for the street.
  const size_t provinceCut = lastSeparator(text.text);
  if (provinceCut == std::wstring::npos) return;
  const CombinedText province = cutAt(provinceCut);
  address.State = copyOf(lineOf(address, province.lineIndices.front()),
                         withoutLineBreaks(province.text), kFoundConfidence);

  text = remaining;
  text.trimR(kTrimmed);
  const size_t cityCut = lastSeparator(text.text);
  if (cityCut == std::wstring::npos) return;
  CombinedText part = text.range(cityCut + 1, text.size() - cityCut - 1);
  part.trimL(kTrimmed);
  // At most three characters before the province Buenos Aires are not taken for a city.
  // `remaining` is not cut in this case, so they stay in the street text.
  if (address.State.getValue() == kJoinedBuenosAires && part.size() <= kShortCityCharacters) {
    address.City = address.State;
    return;
  }
  address.City = copyOf(lineOf(address, part.lineIndices.front()), withoutLineBreaks(part.text),
                        kFoundConfidence);
  remaining = text.range(0, cityCut);
  remaining.trimR(kTrimmed);
}

}  // namespace tavex::vel::validation
