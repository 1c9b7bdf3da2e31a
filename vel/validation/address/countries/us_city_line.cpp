// The city, state and ZIP line of a United States address: the state's city dictionary first,
// then the pattern, then plain tokens.

#include "jnx/utilities/io.h"
#include "vel/validation/address/address_helpers.h"
#include "vel/validation/address/countries/us_address.h"

namespace tavex::vel::validation {
namespace {

using jnx::utilities::Io;

constexpr size_t kZipDigits = 5;
// The splitter takes the nearest entry however far it is, and trusts it only within the cap.
constexpr int kUnboundedErrors = 99;
constexpr int kLowCap = 3;
constexpr int kSplitterHighCap = 8;
// Lower than the splitter's bound because a hit in this test makes handleThreeLineAddress discard
// the line below, while the splitter's cap only sets the confidence.
constexpr int kTestHighCap = 4;

struct PreparedLine {
  size_t trimmedLength;  // Before the ZIP extension is dropped.
  std::wstring cleaned;
};

// 'Austin, TX 78701-1234' yields a trimmed length of 21 and the cleaned text 'AUSTIN, TX 78701' of
// 16 characters. Upper-casing goes first because the junk pattern names only capitals.
PreparedLine prepare(const USPatterns& patterns, const std::wstring& text) {
  const std::wstring trimmed = patterns.trailingJunk.replaceIn(upperCased(text), L"");
  return {trimmed.size(), patterns.zip.replaceIn(trimmed, L"$1")};
}

// Cuts what follows "<state> <five digits>" when a non-digit follows them; the text before stays.
std::wstring cutAfterStateAndZip(const std::wstring& key, const std::wstring& state) {
  const size_t tailLength = state.size() + 1 + kZipDigits;
  // With state 'TX', 'AUSTIN TX 78701 USA' is cut to 'AUSTIN TX 78701'. The strict bound
  // guarantees a character behind the digits to look at; a key that ends with the ZIP has nothing
  // to cut.
  for (size_t start = 0; start + tailLength < key.size(); ++start) {
    if (key.compare(start, state.size(), state) != 0 || !isSpace(key[start + state.size()])) {
      continue;
    }
    const std::wstring_view digits(key.data() + start + state.size() + 1, kZipDigits);
    if (std::ranges::all_of(digits, isDigit) && !isDigit(key[start + tailLength])) {
      return key.substr(0, start + tailLength);
    }
  }
  return key;
}

// Punctuation has to go before the cut, which expects exactly one blank between state and ZIP:
// 'TX. 78701' becomes 'TX 78701'.
std::wstring lookupKey(const USPatterns& patterns, const std::wstring& cleaned,
                       const std::wstring& state) {
  return cutAfterStateAndZip(patterns.nonAlphanumeric.replaceIn(cleaned, L""), state);
}

}  // namespace

// Returns true as soon as one of the three stages fills the fields, and false with the fields
// untouched when fewer than three tokens remain. Only the dictionary stage replaces a state that
// is already set.
bool USAddressValidationEngine::handleCityStateZipLine(const std::wstring& text,
                                                       ValidationAddress& address, int cityLine,
                                                       int stateLine, int zipLine) {
  const PreparedLine line = prepare(patterns_, text);
  const std::wstring& state = address.State.getValue();
  const Fast* dictionary = nullptr;
  if (engine_->useCityDatabase()) {
    dictionary = cityDb_ != nullptr ? cityDb_ : engine_->getCityDb(lowBytes(state));
  }
  if (dictionary != nullptr) {
    const std::string key = Io::toUTF8(lookupKey(patterns_, line.cleaned, state));
    const int cap = errorCap(line.trimmedLength, kLowCap, kSplitterHighCap);
    if (const auto hit = nearestEntry(*dictionary, key, kUnboundedErrors)) {
      if (const auto entry = patterns_.dictionaryEntry.matchWhole(Io::fromUTF8(hit->word))) {
        // An entry beyond the cap is still used, only with the lower confidence, so a true result
        // does not mean that the dictionary confirmed the line.
        const float confidence = hit->errors <= cap ? kConfirmedConfidence : kFoundConfidence;
        address.City = copyOf(address.lines[cityLine], (*entry)[1], confidence);
        address.State = copyOf(address.lines[stateLine], (*entry)[2], confidence);
        address.Zip = copyOf(address.lines[zipLine], (*entry)[3], confidence);
        return true;
      }
    }
  }

  if (const auto match = patterns_.cityStateZip.matchWhole(line.cleaned)) {
    address.City = copyOf(address.lines[cityLine], (*match)[1], kFoundConfidence);
    if (state.empty()) {
      address.State = copyOf(address.lines[stateLine], (*match)[2], kFoundConfidence);
    }
    address.Zip = copyOf(address.lines[zipLine], (*match)[3], kFoundConfidence);
    return true;
  }

  // 'NEW YORK N7Y 10001' fails the pattern, so the last token becomes the ZIP, the one before it
  // the state and 'NEW YORK' the city. With a state already known, that token is still left out of
  // the city.
  std::vector<std::wstring> tokens = splitAtBlanks(line.cleaned);
  if (tokens.size() < 3) return false;
  if (state.empty()) {
    address.State = copyOf(address.lines[stateLine], tokens[tokens.size() - 2], kFoundConfidence);
  }
  address.Zip = copyOf(address.lines[zipLine], tokens.back(), kFoundConfidence);
  tokens.resize(tokens.size() - 2);
  address.City = copyOf(address.lines[cityLine], join(tokens, L" "), kFoundConfidence);
  return true;
}

bool USAddressValidationEngine::isThisCityStateZip(const std::wstring& text,
                                                   const std::string& stateName) {
  const PreparedLine line = prepare(patterns_, text);
  if (!engine_->useCityDatabase()) return false;
  const Fast* dictionary = cityDb_ != nullptr ? cityDb_ : engine_->getCityDb(stateName);
  if (dictionary == nullptr) return false;
  // Kept even if the line turns out not to match, so the later split searches the same dictionary
  // without asking the engine again.
  cityDb_ = dictionary;

  const std::wstring key = lookupKey(patterns_, line.cleaned, widened(stateName));
  const int cap = errorCap(line.trimmedLength, kLowCap, kTestHighCap);
  const auto hit = closeEntry(*dictionary, lowBytes(key), cap);
  return hit && patterns_.dictionaryEntry.matches(widened(hit->word));
}

}  // namespace tavex::vel::validation
