/*
 * Lays out each known zone through chained builder calls that give a field's line and start,
 * counted from 0, its length, name and type, and for names also a split. The order of the calls
 * counts, since a name can start behind the one before it. The names and composite lists also
 * decide which fields later count as covered by a check digit. The two-line ICAO layouts extend
 * one shared base.
 */
#include "vel/validation/mrz/quick/layouts.h"

#include "vel/mrz/mrz_parser_configuration.h"

namespace tavex::jnx::quick_extractor::layouts {
namespace {

using Builder = ValidatorConfigurationBuilder;
using Layout = vel::mrz::MRZParserConfiguration;

constexpr const wchar_t* kText = Layout::FIELD_TYPE_ALPHABET;
constexpr const wchar_t* kDigits = Layout::FIELD_TYPE_DIGITS;
constexpr const wchar_t* kDate = Layout::FIELD_TYPE_DATE;
constexpr const wchar_t* kName = Layout::FIELD_TYPE_NAME;
// A field of this type takes the name of the field it checks plus "CheckDigit", since
// uncheckedFieldNames pairs the two by name alone.
constexpr const wchar_t* kCheck = Layout::FIELD_TYPE_CHECKSUM;
constexpr const wchar_t* kComposite = Layout::FIELD_TYPE_COMPOSITECHECKSUM;

// Where a name starts and ends.
constexpr int kBehindPrevious = -1;
// These ends share the value -1 with kBehindPrevious, which is a start, so the argument's place
// decides the meaning. DOE<<JANE<ANN<< splits into DOE, JANE and ANN.
constexpr int kToOneFiller = -1;
constexpr int kToTwoFillers = -2;

// What the two-line documents of ICAO 9303 share: everything before their optional data.
Builder twoLines(size_t characters) {
  // 31 characters of 36, or 39 of 44. The three names share this stretch and differ only in their
  // splits.
  const size_t nameLength = characters - 5;
  return Builder(2, characters)
      .field(0, 0, 2, L"DocClassCode", kText)
      .field(0, 2, 3, L"CountryShort", kText)
      .field(0, 5, nameLength, L"LastName", kName, 5, kToTwoFillers)
      .field(0, 5, nameLength, L"FirstName", kName, kBehindPrevious, kToOneFiller)
      .field(0, 5, nameLength, L"MiddleName", kName, kBehindPrevious, kToTwoFillers)
      .field(1, 0, 9, L"IDNumber", kText)
      .field(1, 9, 1, L"IDNumberCheckDigit", kCheck)
      .field(1, 10, 3, L"Nationality", kText)
      .field(1, 13, 6, L"DateOfBirth", kDate)
      .field(1, 19, 1, L"DateOfBirthCheckDigit", kCheck)
      .field(1, 20, 1, L"Gender", kText)
      .field(1, 21, 6, L"ExpirationDate", kDate)
      .field(1, 27, 1, L"ExpirationDateCheckDigit", kCheck);
}

// A passport's optional data includes the check digit of its personal number.
Builder twoLinesWithComposite(size_t characters) {
  // The optional data fill the gap before the composite digit: 7 characters from 28 when a line
  // has 36, 15 when it has 44.
  const size_t last = characters - 1;
  return twoLines(characters)
      .field(1, 28, last - 28, L"UnusedField1", kText)
      .field(1, last, 1, L"CompositeCheckDigit", kComposite)
      .compositeCheckDigit({L"IDNumber", L"IDNumberCheckDigit", L"DateOfBirth",
                            L"DateOfBirthCheckDigit", L"ExpirationDate",
                            L"ExpirationDateCheckDigit", L"UnusedField1"});
}

}  // namespace

// The composite digit covers 5 to 29 of the first line, then 0 to 6, 8 to 14 and 18 to 28 of the
// second. The list keeps that order and leaves out Gender and Nationality, which therefore count
// as unchecked.
Builder td1() {
  return Builder(3, 30)
      .field(0, 0, 2, L"DocClassCode", kText)
      .field(0, 2, 3, L"CountryShort", kText)
      .field(0, 5, 9, L"IDNumber", kText)
      .field(0, 14, 1, L"IDNumberCheckDigit", kCheck)
      .field(0, 15, 15, L"UnusedField1", kText)
      .field(1, 0, 6, L"DateOfBirth", kDate)
      .field(1, 6, 1, L"DateOfBirthCheckDigit", kCheck)
      .field(1, 7, 1, L"Gender", kText)
      .field(1, 8, 6, L"ExpirationDate", kDate)
      .field(1, 14, 1, L"ExpirationDateCheckDigit", kCheck)
      .field(1, 15, 3, L"Nationality", kText)
      .field(1, 18, 11, L"UnusedField2", kText)
      .field(1, 29, 1, L"CompositeCheckDigit", kComposite)
      .field(2, 0, 30, L"LastName", kName, 0, kToTwoFillers)
      .field(2, 0, 30, L"FirstName", kName, kBehindPrevious, kToOneFiller)
      .field(2, 0, 30, L"MiddleName", kName, kBehindPrevious, kToTwoFillers)
      .compositeCheckDigit({L"IDNumber", L"IDNumberCheckDigit", L"UnusedField1", L"DateOfBirth",
                            L"DateOfBirthCheckDigit", L"ExpirationDate",
                            L"ExpirationDateCheckDigit", L"UnusedField2"});
}

Builder td2() { return twoLinesWithComposite(36); }

Builder td3() { return twoLinesWithComposite(44); }

// Without a composite list, only the number and the two dates count as checked, each by its own
// digit.
Builder smallVisa() { return twoLines(36).field(1, 28, 8, L"UnusedField1", kText); }

// The two CompositeValue fields overlap the others to feed the composite digit: the whole first
// line, and the second up to 34, just before the digit. The first name is on another line than the
// last name, so its split starts at an explicit 13.
Builder frenchIdCard() {
  return Builder(2, 36)
      .field(0, 0, 36, L"CompositeValue1", kText)
      .field(0, 0, 2, L"DocClassCode", kText)
      .field(0, 2, 3, L"CountryShort", kText)
      .field(0, 5, 25, L"LastName", kName, 5, kToTwoFillers)
      .field(0, 30, 3, L"UnusedField1", kText)
      .field(0, 33, 3, L"UnusedField2", kText)
      .field(1, 0, 35, L"CompositeValue2", kText)
      .field(1, 0, 12, L"IDNumber", kDigits)
      .field(1, 12, 1, L"IDNumberCheckDigit", kCheck)
      .field(1, 13, 14, L"FirstName", kName, 13, kToTwoFillers)
      .field(1, 13, 14, L"MiddleName", kName, kBehindPrevious, kToTwoFillers)
      .field(1, 27, 6, L"DateOfBirth", kDate)
      .field(1, 33, 1, L"DateOfBirthCheckDigit", kCheck)
      .field(1, 34, 1, L"Gender", kText)
      .field(1, 35, 1, L"CompositeCheckDigit", kComposite)
      .compositeCheckDigitForAllFields({L"CompositeValue1", L"CompositeValue2"});
}

Builder frenchLicence() {
  return Builder(1, 30)
      .field(0, 0, 29, L"CompositeValue1", kText)
      .field(0, 0, 2, L"DocClassCode", kText)
      .field(0, 2, 3, L"CountryShort", kText)
      .field(0, 5, 9, L"IDNumber", kText)
      .field(0, 14, 1, L"IDNumberCheckDigit", kCheck)
      .field(0, 15, 6, L"ExpirationDate", kDate)
      .field(0, 21, 8, L"LastName", kName, 21, kToTwoFillers)
      .field(0, 29, 1, L"CompositeCheckDigit", kComposite)
      .compositeCheckDigitForAllFields({L"CompositeValue1"});
}

// The listed fields adjoin without overlap, 2 + 3 + 1 + 10 + 13 = 29, so together they are all the
// text before the digit.
Builder dutchLicence() {
  return Builder(1, 30)
      .field(0, 0, 2, L"DocClassCode", kText)
      .field(0, 2, 3, L"CountryShort", kText)
      .field(0, 5, 1, L"UnusedField1", kText)
      .field(0, 6, 10, L"IDNumber", kDigits)
      .field(0, 16, 13, L"UnusedField2", kText)
      .field(0, 29, 1, L"CompositeCheckDigit", kComposite)
      .compositeCheckDigit(
          {L"DocClassCode", L"CountryShort", L"UnusedField1", L"IDNumber", L"UnusedField2"});
}

// Position 17 lies in no field but CompositeValue1; parseSingleLine requires a filler there before
// it picks this layout.
Builder otherLicence() {
  return Builder(1, 30)
      .field(0, 0, 29, L"CompositeValue1", kText)
      .field(0, 0, 2, L"DocClassCode", kText)
      .field(0, 2, 12, L"LastName", kName, 2, kToTwoFillers)
      .field(0, 14, 3, L"Nationality", kText)
      .field(0, 18, 9, L"IDNumber", kText)
      .field(0, 29, 1, L"CompositeCheckDigit", kComposite)
      .compositeCheckDigitForAllFields({L"CompositeValue1"});
}

}  // namespace tavex::jnx::quick_extractor::layouts
