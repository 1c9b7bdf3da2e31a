#include "vel/validation/address/countries/ca_address.h"

#include "jnx/utilities/io.h"
#include "vel/validation/address/address_helpers.h"
#include "vel/validation/address/street_lines.h"
#include "vel/validation/engines/pattern.h"

namespace tavex::vel::validation {
namespace {

using jnx::utilities::Io;

struct Patterns {
  Pattern postalLine{L"^(\\(?[A-Z]{2}\\)?[,. ]+)?\\w{3}[ .]*\\w{3}$"};
  Pattern trailingJunk{L"[^A-Z0-9-]+$"};
  Pattern dictionaryEntry{L"^(.*?),? ([A-Z]*) (\\w{3}( \\w{3})?)$"};
  Pattern cityProvincePostal{L"^(.*?)[,. ]+\\(?([A-Z]{1,2})[),. ]+(\\w{3}[ .]*\\w{3})$"};
  Pattern provinceCodePostal{
      L"^(.*?)\\(?(ON|QC|NS|NB|MB|BC|PE|SK|AB|NL)[),. ]+(\\w{3}[ .]*\\w{3})$"};
  Pattern provinceCodeHalfPostal{
      L"^(.*?)[,. ]+\\(?(ON|QC|NS|NB|MB|BC|PE|SK|AB|NL)[),. ]+(\\w{3})$"};
  Pattern provincePostal{L"^([A-Z]{2})[,. ]+(\\w{3}[ .]*\\w{3})$"};
  Pattern cityProvince{L"^(.*?)[,. ]+([A-Z]{2})$"};
  Pattern postalSplit{L"^(.*\\s\\w{3})[ .]*(\\w{3})$"};
};

const Patterns& patterns() {
  static const Patterns kPatterns;
  return kPatterns;
}

constexpr int kLowCap = 3;
constexpr int kHighCap = 8;
constexpr size_t kPostalCodeCharacters = 6;
constexpr size_t kMaxStreetLines = 3;

// A letter O where a digit belongs, and a digit 0 where a letter belongs, as in K1A OB1.
std::wstring repairedPostalCode(std::wstring code) {
  std::erase(code, L' ');
  if (code.size() != kPostalCodeCharacters) return code;
  for (size_t i = 0; i < code.size(); ++i) {
    const bool isLetterPlace = i % 2 == 0;
    if (isLetterPlace && code[i] == L'0') code[i] = L'O';
    if (!isLetterPlace && code[i] == L'O') code[i] = L'0';
  }
  return code;
}

}  // namespace

bool CAAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine* engine) {
  engine_ = engine;
  // Each line's text and the input line that it came from.
  std::vector<StreetLine> lines;
  for (const FilledLine& line : filledLines(address)) lines.push_back({line.field, line.value()});
  if (lines.empty()) return false;

  const Field* zipLine = lines.back().line;
  if (lines.size() >= 3) {
    const StreetLine& last = lines.back();
    const StreetLine& above = lines[lines.size() - 2];
    // A postal line holds a digit: a last line CANADA is no postal code.
    const bool isPostalLine =
        patterns().postalLine.matches(last.text) && countDigits(last.text) > 0;
    if (isPostalLine || patterns().cityProvince.matches(above.text)) {
      lines[lines.size() - 2].text = above.text + L" " + last.text;
      lines.pop_back();
    }
  }
  // A line below a complete city line is noise.
  if (lines.size() >= 3 &&
      patterns().cityProvincePostal.matches(upperCased(lines[lines.size() - 2].text))) {
    lines.pop_back();
    zipLine = lines.back().line;
  }

  handleCityStateZipLine(lines.back().text, address, *lines.back().line, *zipLine);
  address.Zip.setValue(repairedPostalCode(address.Zip.getValue()));
  lines.pop_back();
  if (lines.size() > kMaxStreetLines) lines.resize(kMaxStreetLines);
  setStreetLines(address, lines, kFoundConfidence);
  setCountry(address, L"Canada", L"CAN", kConfirmedConfidence);
  return false;
}

void CAAddressValidationEngine::handleCityStateZipLine(const std::wstring& text,
                                                       ValidationAddress& address,
                                                       const Field& cityLine,
                                                       const Field& zipLine) {
  const std::wstring cleaned = patterns().trailingJunk.replaceIn(upperCased(text), L"");
  const Fast* dictionary = engine_->useCityDatabase() ? engine_->getCityDb("CA") : nullptr;
  if (dictionary != nullptr) {
    const auto split = patterns().postalSplit.matchWhole(cleaned);
    const std::wstring head = split ? (*split)[1] : cleaned;
    const std::wstring tail = split ? (*split)[2] : L"";
    const int cap = errorCap(head.size(), kLowCap, kHighCap);
    if (const auto hit = closeEntry(*dictionary, Io::toUTF8(head), cap)) {
      if (const auto entry = patterns().dictionaryEntry.matchWhole(Io::fromUTF8(hit->word))) {
        address.City = copyOf(cityLine, (*entry)[1], kConfirmedConfidence);
        address.State = copyOf(cityLine, (*entry)[2], kConfirmedConfidence);
        address.Zip = copyOf(zipLine, tail.empty() ? (*entry)[3] : (*entry)[3] + L" " + tail,
                             kConfirmedConfidence);
        return;
      }
    }
  }

  const bool isStateKnown = !address.State.getValue().empty();
  const auto setParts = [&](const std::wstring* city, const std::wstring* state,
                            const std::wstring* zip) {
    if (city != nullptr) address.City = copyOf(cityLine, *city, kFoundConfidence);
    if (state != nullptr && !isStateKnown)
      address.State = copyOf(cityLine, *state, kFoundConfidence);
    if (zip != nullptr) address.Zip = copyOf(zipLine, *zip, kFoundConfidence);
  };
  for (const Pattern* pattern : {&patterns().cityProvincePostal, &patterns().provinceCodePostal}) {
    if (const auto match = pattern->matchWhole(cleaned)) {
      setParts(&(*match)[1], &(*match)[2], &(*match)[3]);
      return;
    }
  }
  if (const auto match = patterns().provincePostal.matchWhole(cleaned)) {
    setParts(nullptr, &(*match)[1], &(*match)[2]);
    return;
  }
  if (const auto match = patterns().cityProvince.matchWhole(cleaned)) {
    setParts(&(*match)[1], &(*match)[2], nullptr);
    return;
  }
  if (const auto match = patterns().provinceCodeHalfPostal.matchWhole(cleaned)) {
    setParts(&(*match)[1], &(*match)[2], &(*match)[3]);
    return;
  }

  std::vector<std::wstring> tokens = splitAtBlanks(cleaned);
  const size_t count = tokens.size();
  if (count >= 3 && tokens[count - 3].size() == 2 && tokens[count - 2].size() == 3 &&
      tokens[count - 1].size() == 3) {
    tokens[count - 2] += tokens[count - 1];
    tokens.pop_back();
  }
  if (tokens.size() >= 2 && tokens.back().size() == kPostalCodeCharacters &&
      tokens[tokens.size() - 2].size() == 2) {
    const std::wstring zip = tokens.back(), state = tokens[tokens.size() - 2];
    tokens.resize(tokens.size() - 2);
    const std::wstring city = join(tokens, L" ");
    setParts(tokens.empty() ? nullptr : &city, &state, &zip);
    return;
  }
  setParts(&cleaned, nullptr, nullptr);
}

}  // namespace tavex::vel::validation
