/*
 * Reads the fields of a standard-size zone from fixed places in its rows and judges their check
 * digits. The constructors store the rows; `Parse` then clears the earlier results and fills
 * `zone_` and `valid_` step by step. The document class must be read before the optional data,
 * because it decides whether that data has a check digit. Digit repairs go into the results and
 * not into the rows, so `GetCheckString` works on the zone as it was read. The size must be a
 * standard one, or `Parse` throws.
 */
#include "vel/mrz/mrz_parser.h"

#include <algorithm>
#include <stdexcept>

#include "vel/mrz/mrz_parser_common.h"

namespace tavex::vel::mrz {
namespace {

struct LayoutRow {
  std::wstring_view name;
  MRZParseField td1, td2, td3;
};

// A place is row, start and length, the first two counted from 0: {1, 13, 6} is the 14th to 19th
// character of the second line. An empty place has length 0 and yields no text. Names ending in
// "Check" are built by appending that word to the field's name, so the two must stay in step.
// `GetIdentifiers` uses just the row and start of its place.
constexpr LayoutRow kLayouts[] = {
    {L"DocumentClass", {0, 0, 2}, {0, 0, 2}, {0, 0, 2}},
    {L"State", {0, 2, 3}, {0, 2, 3}, {0, 2, 3}},
    {L"PrimaryIdentifier", {2, 0, 40}, {0, 5, 31}, {0, 5, 39}},
    {L"DocumentNumber", {0, 5, 9}, {1, 0, 9}, {1, 0, 9}},
    {L"DocumentNumberCheck", {0, 14, 1}, {1, 9, 1}, {1, 9, 1}},
    {L"Nationality", {1, 15, 3}, {1, 10, 3}, {1, 10, 3}},
    {L"BirthDate", {1, 0, 6}, {1, 13, 6}, {1, 13, 6}},
    {L"BirthDateCheck", {1, 6, 1}, {1, 19, 1}, {1, 19, 1}},
    {L"Sex", {1, 7, 1}, {1, 20, 1}, {1, 20, 1}},
    {L"ExpirationDate", {1, 8, 6}, {1, 21, 6}, {1, 21, 6}},
    {L"ExpirationDateCheck", {1, 14, 1}, {1, 27, 1}, {1, 27, 1}},
    {L"OptionalData", {0, 15, 15}, {1, 28, 7}, {1, 28, 14}},
    {L"OptionalData2", {1, 18, 11}, {}, {}},
    {L"OptionalDataCheck", {}, {}, {1, 42, 1}},
    {L"CompositeCheck", {1, 29, 1}, {1, 35, 1}, {1, 43, 1}},
};

constexpr std::wstring_view kClassLetters = L"ACIPTV";
constexpr wchar_t kVisa = L'V';
// The class letters A, C and T are valid too, but get no name.
constexpr std::pair<wchar_t, std::wstring_view> kClassNames[] = {
    {L'P', L"Passport"}, {kVisa, L"Visa"}, {L'I', L"Identification Card"}};

constexpr std::wstring_view kNameSeparator = L"<<";

std::wstring blanked(std::wstring text) {
  std::ranges::replace(text, kFiller, L' ');
  return text;
}

bool checkHolds(std::wstring_view text, std::wstring_view checkDigit) {
  // A missing check digit fails here; it does not count as 0.
  return !checkDigit.empty() &&
         MRZParserCommon::LookupDigitValue(checkDigit[0]) == MRZParserCommon::CheckDigit(text);
}

}  // namespace

MRZParser::MRZParser(const std::vector<std::wstring>& rows) {
  // Surplus rows are dropped, and rows not given stay empty.
  std::copy_n(rows.begin(), std::min(rows.size(), rows_.size()), rows_.begin());
}

MRZParser::MRZParser(const std::wstring& text) {
  for (const StandardSize size : {TD1, TD2, TD3}) {
    const size_t length = lineLengthOf(size);
    // The total length alone tells the size: 90 characters for TD1, 72 for TD2 and 88 for TD3. The
    // text must have no line breaks, and another length leaves the rows empty.
    if (text.size() != lineCountOf(size) * length) continue;
    for (int row = 0; row < lineCountOf(size); ++row)
      rows_[row] = text.substr(row * length, length);
  }
}

MRZParseField MRZParser::GetParseField(std::wstring_view name) const {
  if (!isStandardSize(size_)) throw std::runtime_error("Invalid MRZ type in MRZ Parser");
  const auto row = std::ranges::find(kLayouts, name, &LayoutRow::name);
  if (row == std::end(kLayouts)) return {};
  return size_ == TD1 ? row->td1 : size_ == TD2 ? row->td2 : row->td3;
}

std::wstring MRZParser::GetField(std::wstring_view name) const {
  const auto [row, start, length] = GetParseField(name);
  // A field comes whole or not at all: with 20 characters in the first row of a TD1, the optional
  // data at 15 to 29 is empty, not five characters long. The test also keeps `substr` from
  // throwing.
  return start + length <= std::ssize(rows_[row]) ? rows_[row].substr(start, length) : L"";
}

std::wstring MRZParser::correctAlphabetOCRError(std::wstring text) {
  std::ranges::replace(text, L'0', L'O');
  std::ranges::replace(text, L'1', L'I');
  return text;
}

bool MRZParser::Parse() {
  zone_ = {};
  valid_ = {};
  GetDocClass();
  GetState();
  GetIdentifiers();
  GetDocNumber();
  GetNationality();
  valid_.birthDate = GetDate(L"BirthDate", zone_.dateOfBirth, zone_.dateOfBirthCheckDigit);
  GetSex();
  valid_.expirationDate =
      GetDate(L"ExpirationDate", zone_.expirationDate, zone_.expirationDateCheckDigit);
  GetOptionalData();

  Value& composite = zone_.compositeCheckDigit = read(L"CompositeCheck");
  composite.text = MRZParserCommon::correctDigitsOCRError(composite.text);
  valid_.compositeRow = checkHolds(GetCheckString(), composite.text);

  // The number and both dates must hold. The optional data matters just where it has a check
  // digit, and a composite digit that is absent is not held against the zone, while a wrong one
  // is. Class, state, nationality and sex have no say.
  return valid_.documentNumber && valid_.birthDate && valid_.expirationDate &&
         (valid_.personalData || !hasOptionalDataCheck()) &&
         (valid_.compositeRow || composite.text.empty());
}

bool MRZParser::hasOptionalDataCheck() const {
  // Needs `GetDocClass` to have run; before that the code is empty and the answer is false.
  const std::wstring& code = zone_.docClassCode.text;
  return size_ == TD3 && !code.empty() && code[0] != kVisa;
}

// A number of over nine characters has a filler for its check digit, and goes on in the optional
// data. Returns the characters that it takes there, with its real check digit; else 0.
size_t MRZParser::numberOverflowLength() const {
  if (GetField(L"DocumentNumberCheck") != std::wstring{kFiller}) return 0;
  const size_t end = GetField(L"OptionalData").find(kFiller);
  // Two is the least, one character of the number and its check digit. "A12<<" gives 3: "A1"
  // continues the number and 2 checks it. Without a filler the end cannot be told, which gives 0.
  return end != std::wstring::npos && end >= 2 ? end : 0;
}

void MRZParser::GetDocClass() {
  std::wstring& code = (zone_.docClassCode = read(L"DocumentClass")).text;
  code = TrimEnd(code, kFiller);
  valid_.docClass = !code.empty() && kClassLetters.find(code[0]) != kClassLetters.npos;
  for (const auto& [letter, name] : kClassNames) {
    if (code.starts_with(letter)) zone_.docClassName.text = name;
  }
}

void MRZParser::GetState() {
  Value& state = zone_.stateCode = read(L"State");
  const std::wstring code = TrimEnd(state.text, kFiller);
  // The place shrinks with the text: "D<<" becomes "D" with length 1.
  state.place.length -= static_cast<int>(state.text.size() - code.size());
  state.text = code;
  valid_.stateCode = !code.empty() && MRZParserCommon::checkCountryValid(code);
}

void MRZParser::GetIdentifiers() {
  const MRZParseField name = GetParseField(L"PrimaryIdentifier");
  const std::wstring& line = rows_[name.row];
  // A start beyond the row would make `substr` throw, so both places are marked with -1 instead.
  if (name.start > std::ssize(line)) {
    zone_.primaryIdentifier.place.start = zone_.secondaryIdentifier.place.start = -1;
    return;
  }

  // Up to the next separator, or else to the end of the line less a filler there.
  const auto identifierAt = [&](size_t start) {
    size_t end = line.find(kNameSeparator, start);
    // The lower bound matters when the row's last filler lies before `start`: for "P<UT<" and
    // start 5 the end would be 4, and the unsigned length would wrap.
    if (end == line.npos) end = std::max(line.size() - line.ends_with(kFiller), start);
    return Value{blanked(line.substr(start, end - start)),
                 {name.row, static_cast<int>(start), static_cast<int>(end - start)}};
  };
  zone_.primaryIdentifier = identifierAt(name.start);
  // Blanking keeps the length, so the text's size still measures the row: "DOE" at 5 puts the next
  // identifier at 5 + 3 + 2 = 10.
  const size_t next = name.start + zone_.primaryIdentifier.text.size() + kNameSeparator.size();
  if (next < line.size()) zone_.secondaryIdentifier = identifierAt(next);
}

void MRZParser::GetDocNumber() {
  Value& number = zone_.docNumber = read(L"DocumentNumber");
  Value& check = zone_.docNumberCheckDigit = read(L"DocumentNumberCheck");

  std::wstring rest;
  if (const size_t overflow = numberOverflowLength(); overflow > 0 && !number.text.empty()) {
    const std::wstring optional = GetField(L"OptionalData");
    rest = optional.substr(0, overflow - 1);
    number.place.length += static_cast<int>(rest.size());
    check.text = optional[overflow - 1];
    ++check.place.length;
  }

  // A number may really hold an I, O or S, so they become digits only if that mends the check.
  const std::wstring checkedRest = rest.empty() ? rest : kFiller + rest;
  // The first reading that holds wins. If neither does, the number stays as read and is not marked
  // valid.
  for (const std::wstring& reading :
       {number.text, MRZParserCommon::correctDigitsOCRError(number.text)}) {
    if (check.text != std::wstring{kFiller} && checkHolds(reading + checkedRest, check.text)) {
      number.text = reading;
      valid_.documentNumber = true;
      break;
    }
  }
  number.text = blanked(number.text + rest);
}

void MRZParser::GetNationality() {
  std::wstring& code = (zone_.nationalityCode = read(L"Nationality")).text;
  code = TrimEnd(code, kFiller);
  valid_.nationalityCode = MRZParserCommon::checkCountryValid(code);
}

bool MRZParser::GetDate(const std::wstring& name, Value& date, Value& checkDigit) const {
  date = read(name);
  checkDigit = read(name + L"Check");
  if (!checkDigit.text.empty()) date.text = MRZParserCommon::correctDigitsOCRError(date.text);
  const bool valid = checkHolds(date.text, checkDigit.text);
  // Blanked after the check, which needs the fillers as they stand in the zone.
  date.text = blanked(date.text);
  return valid;
}

void MRZParser::GetSex() {
  zone_.sex = read(L"Sex");
  valid_.sexField = zone_.sex.text == L"F" || zone_.sex.text == L"M";
}

void MRZParser::GetOptionalData() {
  Value& data = zone_.optionalData = read(L"OptionalData");
  Value& check = zone_.optionalDataCheckDigit;
  if (hasOptionalDataCheck()) {
    check = read(L"OptionalDataCheck");
    check.text = MRZParserCommon::correctDigitsOCRError(check.text);
  }

  const bool isVisa = zone_.docClassCode.text.starts_with(kVisa);
  if (!data.text.empty() && (size_ != TD3 || isVisa || !check.text.empty())) {
    if (const size_t overflow = numberOverflowLength()) {
      // Drops the number's continuation, its check digit and the filler that ends them: with
      // "1234<AB" the overflow is 4, and five characters go.
      data.text.erase(0, overflow + 1);
      data.place.start += static_cast<int>(overflow) + 1;
      data.place.length = static_cast<int>(data.text.size());
    }
    // Unused data takes no other check character for 0 than these two.
    const bool unused = data.text == std::wstring(GetParseField(L"OptionalData").length, kFiller);
    const bool holds = unused ? check.text == L"0" || check.text == std::wstring{kFiller}
                              : checkHolds(data.text, check.text);
    // Only a TD3 can earn this mark, and a visa gets it without a check digit.
    valid_.personalData = size_ == TD3 && (isVisa || holds);
  }
  data.text = blanked(data.text);
}

std::wstring MRZParser::GetCheckString() const {
  const auto withCheck = [&](const std::wstring& name) {
    return GetField(name) + GetField(name + L"Check");
  };
  const std::wstring number = withCheck(L"DocumentNumber");
  const std::wstring dates = withCheck(L"BirthDate") + withCheck(L"ExpirationDate");
  const std::wstring optional = withCheck(L"OptionalData");
  // The order of the parts decides their weights, so it must not change. A TD1 gives 10 + 15 + 14
  // + 11 = 50 characters, a TD2 10 + 14 + 7 = 31 and a TD3 10 + 14 + 15 = 39. Checks that a size
  // lacks add nothing.
  return size_ == TD1 ? number + optional + dates + GetField(L"OptionalData2")
                      : number + dates + optional;
}

}  // namespace tavex::vel::mrz
