// The city of a Mexican address, from the city dictionary or from its place, and the street
// lines that are left.

#include "jnx/utilities/io.h"
#include "vel/validation/address/address_helpers.h"
#include "vel/validation/address/countries/mx_address.h"
#include "vel/validation/address/street_lines.h"
#include "vel/validation/engines/pattern.h"

namespace tavex::vel::validation {
namespace {

using jnx::utilities::Io;

const Pattern& entryPattern() {
  static const Pattern kEntry(L"(.*), ?(.*), ?(.*)");
  return kEntry;
}

constexpr int kNoHit = 999;
constexpr int kLowCap = 3;
constexpr int kHighCap = 8;
constexpr size_t kMaxCandidateWords = 4;
constexpr wchar_t kFracc[] = L" FRACC";
constexpr size_t kFraccCharacters = 6;

int capOf(const std::wstring& query) { return errorCap(query.size(), kLowCap, kHighCap); }

std::wstring queryOf(const std::wstring& city, const CombinedText& postcode,
                     const std::wstring& state) {
  return city + L", " + postcode.text + L", " + state;
}

bool isSeparator(wchar_t c) { return c == L' ' || c == L',' || c == L'.' || c == L'\n'; }

}  // namespace

bool MXAddressValidationEngine::lookupInDatabase(const std::wstring& query, const Fast& dictionary,
                                                 int maxErrors, const CombinedText& city,
                                                 const CombinedText& postcode,
                                                 const CombinedText& state,
                                                 ValidationAddress& address,
                                                 int* bestErrors) const {
  const auto hit = closeEntry(dictionary, Io::toUTF8(query), maxErrors);
  if (!hit || hit->errors >= *bestErrors) return false;
  const auto entry = entryPattern().matchWhole(Io::fromUTF8(hit->word));
  if (!entry) return false;
  const int cityLine = city.empty() ? 0 : city.lineIndices.front();
  const int zipLine = postcode.empty() ? cityLine : postcode.lineIndices.back();
  const int stateLine = state.empty() ? cityLine : state.lineIndices.back();
  address.City = copyOf(lineOf(address, cityLine), (*entry)[1], kConfirmedConfidence);
  address.Zip = copyOf(lineOf(address, zipLine), (*entry)[2], kConfirmedConfidence);
  address.State = copyOf(lineOf(address, stateLine), stateValue((*entry)[3]), kConfirmedConfidence);
  *bestErrors = hit->errors;
  return true;
}

bool MXAddressValidationEngine::resolveWithDictionary(Texts& texts, const Fast& dictionary,
                                                      ValidationAddress& address) {
  int bestErrors = kNoHit;
  if (!texts.city.empty()) {
    const std::wstring query = queryOf(texts.city.text, texts.postcode, texts.state.text);
    const int cap = capOf(query);
    if (lookupInDatabase(query, dictionary, cap, texts.city, texts.postcode, texts.state, address,
                         &bestErrors)) {
      return true;
    }
    return stateGiven_ &&
           lookupInDatabase(queryOf(texts.city.text, texts.postcode, expandedState_), dictionary,
                            cap, texts.city, texts.postcode, texts.state, address, &bestErrors);
  }

  // The last words of the text, one to four of them, as the city.
  tryCandidates(texts, 1, texts.state.text, dictionary, address, bestErrors);
  if (stateGiven_ && stateWordCount_ < texts.tokens.size()) {
    texts.tokens.resize(texts.tokens.size() - stateWordCount_);
    tryCandidates(texts, 1, expandedState_, dictionary, address, bestErrors);
  }
  if (bestErrors == kNoHit) return false;
  if (!texts.city.empty()) {
    texts.remaining =
        texts.remaining.until(texts.city.lineIndices.front(), texts.city.charIndices.front());
  }
  return true;
}

bool MXAddressValidationEngine::tryCandidates(Texts& texts, size_t firstLength,
                                              const std::wstring& state, const Fast& dictionary,
                                              ValidationAddress& address, int& bestErrors) {
  bool isFound = false;
  const size_t count = texts.tokens.size();
  for (size_t words = firstLength; words <= kMaxCandidateWords && words < count; ++words) {
    const CombinedText candidate = CombinedText::join(
        texts.tokens.end() - static_cast<std::ptrdiff_t>(words), texts.tokens.end(), L" ");
    const std::wstring query = queryOf(candidate.text, texts.postcode, state);
    // Without a digit no entry can be meant.
    if (countDigits(query) == 0) continue;
    if (lookupInDatabase(query, dictionary, capOf(query), candidate, texts.postcode, texts.state,
                         address, &bestErrors)) {
      texts.city = candidate;
      isFound = true;
    }
  }
  return isFound;
}

void MXAddressValidationEngine::resolveByPosition(Texts& texts, ValidationAddress& address) const {
  if (texts.city.empty()) {
    CombinedText& remaining = texts.remaining;
    remaining.trimR(L" \n,.;");
    size_t cut = remaining.text.find_last_of(L"\n,.");
    if (cut != std::wstring::npos) {
      // "FRACC." names a quarter, and goes with the city.
      if (cut >= kFraccCharacters + 2 &&
          remaining.text.compare(cut - kFraccCharacters, kFraccCharacters, kFracc) == 0) {
        cut -= isSeparator(remaining.text[cut - kFraccCharacters - 1]) ? kFraccCharacters + 1
                                                                       : kFraccCharacters;
      }
      texts.city = remaining.range(cut + 1, remaining.size() - cut - 1);
      texts.city.trimL(L" ");
      remaining = remaining.range(0, cut);
    }
  }
  if (!texts.city.empty()) {
    std::wstring city = texts.city.text;
    std::ranges::replace(city, L'\n', L' ');
    address.City = copyOf(lineOf(address, texts.city.lineIndices.front()), city, kFoundConfidence);
  }
  if (!texts.postcode.empty()) {
    address.Zip = copyOf(lineOf(address, texts.postcode.lineIndices.back()), texts.postcode.text,
                         kFoundConfidence);
  }
  if (!texts.state.empty()) {
    address.State = copyOf(lineOf(address, texts.state.lineIndices.back()),
                           stateValue(texts.state.text), kFoundConfidence);
  }
}

void MXAddressValidationEngine::setStreetLines(const Texts& texts,
                                               ValidationAddress& address) const {
  std::vector<StreetLine> lines;
  for (const CombinedText& part : texts.remaining.tokenize(L"\n")) {
    lines.push_back({&lineOf(address, part.lineIndices.front()), part.text});
  }
  validation::setStreetLines(address, lines, kFoundConfidence, std::nullopt);
}

}  // namespace tavex::vel::validation
