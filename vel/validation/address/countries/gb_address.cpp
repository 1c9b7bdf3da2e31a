#include "vel/validation/address/countries/gb_address.h"

#include "jnx/utilities/io.h"
#include "vel/validation/address/address_helpers.h"
#include "vel/validation/address/combined_text.h"
#include "vel/validation/address/street_lines.h"
#include "vel/validation/engines/pattern.h"

namespace tavex::vel::validation {
namespace {

using jnx::utilities::Io;

struct Patterns {
  // Outward codes of the forms A9, A99, AA9, AA99, A9A and AA9A.
  Pattern postcodeLine{L"(^|(.*[,.\\s]+))([A-Z][A-Z]?\\d[A-Z\\d]?[ ,]\\d[A-Z][A-Z])"};
  Pattern townAndPostcode{L"[^]*[,.\\n]\\s*([^]+)[,.\\n\\s]+(\\w{2,4}[\\s,]\\w{2,3})"};
  Pattern townOnly{L"[^]*[,.\\n]\\s*([^,.]+)"};
  Pattern dictionaryWord{L"(.+)"};
};

const Patterns& patterns() {
  static const Patterns kPatterns;
  return kPatterns;
}

constexpr wchar_t kTrimmed[] = L" .,\n";
constexpr int kLowCap = 1;
constexpr int kHighCap = 3;

std::wstring cleaned(std::wstring text) {
  std::ranges::replace(text, L'\n', L' ');
  constexpr std::wstring_view kEnds = L",. \r\n";
  const size_t first = text.find_first_not_of(kEnds.data(), 0, kEnds.size());
  if (first == std::wstring::npos) return L"";
  const size_t last = text.find_last_not_of(kEnds.data(), std::wstring::npos, kEnds.size());
  return text.substr(first, last - first + 1);
}

}  // namespace

void replaceNewlineAndComma(Field& field) { field.setValue(cleaned(field.getValue())); }

bool GBAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine* engine) {
  std::vector<const Field*> sources;
  std::vector<std::wstring> lines;
  for (const FilledLine& line : filledLines(address)) {
    sources.push_back(line.field);
    lines.push_back(line.value());
  }
  if (lines.empty()) return false;
  // A country or noise line below the postcode.
  if (lines.size() >= 2 && patterns().postcodeLine.matches(lines[lines.size() - 2])) {
    lines.pop_back();
  }
  CombinedText text;
  text.set(lines);
  const auto lineOf = [&](int line) -> const Field& { return *sources[line]; };

  const auto cutBefore = [&](const PatternMatch& match) {
    text.resize(match.position(1));
    text.trimR(kTrimmed);
  };
  if (const auto match = patterns().townAndPostcode.matchWhole(text.text)) {
    address.City =
        copyOf(lineOf(text.lineIndices[match->position(1)]), (*match)[1], kFoundConfidence);
    address.Zip =
        copyOf(lineOf(text.lineIndices[match->position(2)]), (*match)[2], kFoundConfidence);
    cutBefore(*match);
  } else if (const auto town = patterns().townOnly.matchWhole(text.text)) {
    address.City =
        copyOf(lineOf(text.lineIndices[town->position(1)]), (*town)[1], kFoundConfidence);
    cutBefore(*town);
  } else {
    address.City = copyOf(lineOf(text.lineIndices.back()), L"", kFoundConfidence);
    text = {};
  }
  replaceNewlineAndComma(address.City);
  replaceNewlineAndComma(address.Zip);
  std::wstring zip = address.Zip.getValue();
  std::ranges::replace(zip, L',', L' ');
  address.Zip.setValue(zip);

  if (const Fast* dictionary = engine->useCityDatabase() ? engine->getCityDb("GB") : nullptr) {
    const std::string key = Io::toUTF8(address.City.getValue());
    if (const auto hit = closeEntry(*dictionary, key, errorCap(key.size(), kLowCap, kHighCap))) {
      const std::wstring word = Io::fromUTF8(hit->word);
      if (patterns().dictionaryWord.matches(word)) address.City.setValue(word);
    }
  }

  std::vector<StreetLine> streets;
  for (const CombinedText& part : text.tokenize(L"\n")) {
    streets.push_back({&lineOf(part.lineIndices.front()), cleaned(part.text)});
  }
  setStreetLines(address, streets, kFoundConfidence, std::nullopt);
  setCountry(address, L"UNITED KINGDOM", L"GBR", kConfirmedConfidence);
  return false;
}

}  // namespace tavex::vel::validation
