// Cutting country, state and postcode off the end of a Mexican address.

#include "vel/validation/address/countries/mx_address.h"

#include <string_view>

#include "jnx/utilities/io.h"
#include "vel/validation/address/address_helpers.h"
#include "vel/validation/address/countries/mx_states.h"
#include "vel/validation/engines/pattern.h"

namespace tavex::vel::validation {
namespace {

using jnx::utilities::Io;

struct Patterns {
  Pattern country{L"[^]*[\\s,.;](MEXICO|MEIICO)[\\s,.;]*"};
  Pattern stateName{
      L"[^]*[\\s,.;](AGUASCALIENTES|BAJA CALIFORNIA|BAJA CALIFORNIA SUR|CAMPECHE|CHIAPAS|"
      L"CHIHUAHUA|COAHUILA|COLIMA|DIF|DURANGO|GUANAJUATO|GUERRERO|HIDALGO|JALISCO|MEXICO|"
      L"MICHOACAN|MORELOS|NAYARIT|NUEVO LEON|OAXACA|PUEBLA|QUERETARO|QUINTANA ROO|"
      L"SAN LUIS POTOSI|SINALOA|SONORA|TABASCO|TAMAULIPAS|TLAXCALA|VERACRUZ|YUCATAN|"
      L"ZACATECAS)[\\s,.;]*"};
  Pattern abbreviation{
      L"[^]*[\\s,.;](AGS|BC|B\\.C\\.|BCS|CAMP|CHIS|CHIH|COAH|COL|DGO|GTO|GRO|HGO|JAL|"
      L"(D[ .]F\\.?)|DIF|MEX|MICH|MOR|NAY|NL|OAX|PUE|QRO|QR|Q ROO|SLP|SIN|(S[ .]L[ .]P\\.?)|"
      L"SON|TAB|TAMPS|TLAX|VER|YUC|ZAC)[\\s,.;]*"};
  Pattern initials{L"[^]*[\\s,.;]([A-Z]\\.[A-Z]\\.)[\\s,.;]*"};
  Pattern finalPostcode{L"[^]*[\\s,.;]((C[ .]?P\\.?\\s*)?(\\d{5}))[\\s,.;]*"};
  Pattern innerPostcode{L"(([\\s,.;]((C[ .]?P\\.?\\s*)?)|(C[ .]P\\.))(\\d{5}))[\\s,.;]*\\w"};
};

const Patterns& patterns() {
  static const Patterns kPatterns;
  return kPatterns;
}

constexpr wchar_t kTrimmed[] = L"\n,. ;";
constexpr wchar_t kWordDelimiters[] = L" ,.-\n";
constexpr wchar_t kCountryName[] = L"MEXICO";
constexpr wchar_t kBajaCalifornia[] = L"BAJA CALIFORNIA";
constexpr size_t kBajaCaliforniaLines = 5;
constexpr size_t kBajaCaliforniaKeptLines = 3;
constexpr size_t kMaxStateWords = 3;
constexpr int kStateErrors = 2;

// The state is still open while it is unknown or only "MEXICO", which may be the country.
bool isStateOpen(const CombinedText& state) { return state.empty() || state.text == kCountryName; }

void handOverCountry(CombinedText& state, CombinedText& country) {
  if (state.text == kCountryName) country = state;
}

// Where a "C.P." (or "CP", "C P", "C.P") that stands before the postcode at `digits` begins, after
// a separator; `digits` without one. The greedy end pattern itself leaves such a prefix behind.
size_t postcodePrefixStart(const std::wstring& text, size_t digits) {
  size_t start = digits;
  while (start > 0 && isSpace(text[start - 1])) --start;
  if (start > 0 && text[start - 1] == L'.') --start;
  if (start == 0 || text[start - 1] != L'P') return digits;
  --start;
  if (start >= 2 && (text[start - 1] == L' ' || text[start - 1] == L'.') &&
      text[start - 2] == L'C') {
    start -= 2;
  } else if (start >= 1 && text[start - 1] == L'C') {
    --start;
  } else {
    return digits;
  }
  const bool isSeparated =
      start > 0 && (isSpace(text[start - 1]) ||
                    std::wstring_view(L",.;").find(text[start - 1]) != std::wstring_view::npos);
  return isSeparated ? start : digits;
}

}  // namespace

MXAddressValidationEngine::MXAddressValidationEngine() { mexicanStateDictionary(); }

bool MXAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine* engine) {
  setCountry(address, kCountryName, L"MEX", kConfirmedConfidence);
  std::vector<std::wstring> lines;
  for (const FilledLine& line : filledLines(address)) {
    filledLines_.push_back(line.index);
    lines.push_back(line.value());
  }
  // Below a five-line address in Baja California only the first three lines are read.
  if (lines.size() == kBajaCaliforniaLines && lines.back() == kBajaCalifornia) {
    lines.resize(kBajaCaliforniaKeptLines);
  }
  if (lines.empty()) return false;

  Texts texts;
  texts.remaining.set(lines);
  texts.remaining.text = upperCased(texts.remaining.text);
  readState(address);
  peelEnd(texts);
  takeInnerPostcode(texts);
  texts.tokens = texts.remaining.tokenize(kWordDelimiters);

  const Fast* dictionary = engine->useCityDatabase() ? engine->getCityDb("MX") : nullptr;
  const bool isConfirmed =
      dictionary != nullptr && resolveWithDictionary(texts, *dictionary, address);
  if (!isConfirmed) resolveByPosition(texts, address);
  setStreetLines(texts, address);
  return isConfirmed;
}

void MXAddressValidationEngine::readState(const ValidationAddress& address) {
  givenState_ = address.State.getValue();
  stateGiven_ = !givenState_.empty();
  stateWordCount_ = 0;
  if (!stateGiven_) return;
  const auto expanded = MEXICAN_STATE_ABBREVIATIONS.find(givenState_);
  expandedState_ = expanded != MEXICAN_STATE_ABBREVIATIONS.end() ? expanded->second : givenState_;
  // Each character is classified by its low byte.
  stateWordCount_ = 1 + std::ranges::count_if(expandedState_, [](wchar_t c) {
                      return isSpace(static_cast<wchar_t>(c & 0xFF));
                    });
}

void MXAddressValidationEngine::peelEnd(Texts& texts) {
  for (;;) {
    if (texts.country.empty()) {
      if (const auto match = patterns().country.matchWhole(texts.remaining.text)) {
        texts.country = texts.remaining.range(match->position(1), match->length(1));
        texts.remaining.resize(match->position(1));
        continue;
      }
    }
    if (isStateOpen(texts.state) && takeStateAtEnd(texts)) continue;
    if (texts.postcode.empty()) {
      if (const auto match = patterns().finalPostcode.matchWhole(texts.remaining.text)) {
        texts.postcode = texts.remaining.range(match->position(3), match->length(3));
        texts.remaining.resize(postcodePrefixStart(texts.remaining.text, match->position(1)));
        texts.remaining.trimR(kTrimmed);
        continue;
      }
    }
    if (!isStateOpen(texts.state)) return;
    if (takeFuzzyState(texts)) continue;

    // The text after the last comma.
    const std::vector<CombinedText> parts = texts.remaining.tokenize(L",");
    if (parts.size() >= 2 && !stateGiven_) {
      auto [before, state] =
          texts.remaining.split(parts.back().lineIndices.front(), parts.back().charIndices.front());
      texts.remaining = std::move(before);
      texts.state = std::move(state);
      texts.remaining.trimR(kTrimmed);
    }
    return;
  }
}

// By name, by abbreviation or by initials.
bool MXAddressValidationEngine::takeStateAtEnd(Texts& texts) {
  for (const Pattern* pattern :
       {&patterns().stateName, &patterns().abbreviation, &patterns().initials}) {
    const auto match = pattern->matchWhole(texts.remaining.text);
    if (!match) continue;
    handOverCountry(texts.state, texts.country);
    texts.state = texts.remaining.range(match->position(1), match->length(1));
    if (pattern != &patterns().stateName) {
      if (const auto name = MEXICAN_STATE_ABBREVIATIONS.find(texts.state.text);
          name != MEXICAN_STATE_ABBREVIATIONS.end()) {
        foundAbbreviation_ = texts.state.text;
        texts.state.replace(name->second);
      }
    }
    texts.remaining.resize(match->position(1));
    texts.remaining.trimR(kTrimmed);
    return true;
  }
  return false;
}

// The last one to three words, within two errors of a state name.
bool MXAddressValidationEngine::takeFuzzyState(Texts& texts) const {
  const std::vector<CombinedText> tokens = texts.remaining.tokenize(kWordDelimiters);
  const size_t count = tokens.size();
  if (count < 2) return false;
  int bestErrors = 99;
  size_t bestWords = 0;
  std::wstring bestName;
  for (size_t words = 1; words <= kMaxStateWords && words < count; ++words) {
    std::string query = Io::toUTF8(tokens[count - words].text);
    for (size_t i = count - words + 1; i < count; ++i) query += " " + Io::toUTF8(tokens[i].text);
    const auto hit = closeEntry(mexicanStateDictionary(), query, kStateErrors);
    if (hit && hit->errors < bestErrors) {
      bestErrors = hit->errors;
      bestWords = words;
      bestName = Io::fromUTF8(hit->word);
    }
  }
  if (bestWords == 0) return false;
  handOverCountry(texts.state, texts.country);
  const CombinedText& first = tokens[count - bestWords];
  auto [before, state] =
      texts.remaining.split(first.lineIndices.front(), first.charIndices.front());
  texts.remaining = std::move(before);
  texts.state = std::move(state);
  texts.state.replace(bestName);
  texts.remaining.trimR(kTrimmed);
  return true;
}

// A postcode inside the text: the city stands behind it.
void MXAddressValidationEngine::takeInnerPostcode(Texts& texts) const {
  if (!texts.postcode.empty()) return;
  const auto match = patterns().innerPostcode.search(texts.remaining.text);
  if (!match) return;
  const size_t start = match->position(1);
  texts.postcode = texts.remaining.range(match->position(6), match->length(6));
  texts.city =
      texts.remaining.range(match->end(6), texts.remaining.size() - start - match->length(6));
  texts.remaining = texts.remaining.range(0, start);
  texts.city.trimL(kTrimmed);
  texts.city.trimR(kTrimmed);
  texts.remaining.trimR(kTrimmed);
}

const Field& MXAddressValidationEngine::lineOf(const ValidationAddress& address,
                                               int filledLine) const {
  return address.lines[filledLines_[filledLine]];
}

std::wstring MXAddressValidationEngine::stateValue(const std::wstring& fromText) const {
  if (stateGiven_) return givenState_;
  return foundAbbreviation_.empty() ? fromText : foundAbbreviation_;
}

}  // namespace tavex::vel::validation
