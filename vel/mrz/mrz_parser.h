// Cuts a machine-readable zone of one of the three standard sizes into its fields, and verifies
// their check digits. Set the size and the rows, `Parse`, then read. For one thread at a time.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "vel/mrz/standard_size.h"

namespace tavex::vel::mrz {

// Where a field lies in the lines, counted from 0.
struct MRZParseField {
  int row = 0;
  int start = 0;
  int length = 0;

  bool operator==(const MRZParseField&) const = default;
};

class MRZParser {
 public:
  MRZParser() = default;
  // Both leave the size at TD3. One text is split by its length: 90, 72 or 88, else not at all.
  explicit MRZParser(const std::vector<std::wstring>& rows);
  explicit MRZParser(const std::wstring& text);

  StandardSize getDocumentSize() const { return size_; }
  void setDocumentSize(StandardSize size) { size_ = size; }
  std::wstring getRow1() const { return rows_[0]; }
  std::wstring getRow2() const { return rows_[1]; }
  std::wstring getRow3() const { return rows_[2]; }
  void setRow1(const std::wstring& row) { rows_[0] = row; }
  void setRow2(const std::wstring& row) { rows_[1] = row; }
  void setRow3(const std::wstring& row) { rows_[2] = row; }

  // Whether every check digit holds. Like the two look-ups, it throws std::runtime_error for a size
  // that is not standard.
  bool Parse();

  // All zero for a name that the layout lacks.
  MRZParseField GetParseField(std::wstring_view name) const;
  // As read; empty unless all of the field lies in its row.
  std::wstring GetField(std::wstring_view name) const;

  // Turns "0" into "O" and "1" into "I".
  static std::wstring correctAlphabetOCRError(std::wstring text);

  // Codes have lost their trailing fillers; names, numbers and dates have blanks for theirs.
  std::wstring getDocClassCode() const { return zone_.docClassCode.text; }
  std::wstring getDocClassName() const { return zone_.docClassName.text; }
  std::wstring getStateCode() const { return zone_.stateCode.text; }
  std::wstring getPrimaryIdentifier() const { return zone_.primaryIdentifier.text; }
  std::wstring getSecondaryIdentifier() const { return zone_.secondaryIdentifier.text; }
  std::wstring getDocNumber() const { return zone_.docNumber.text; }
  std::wstring getDocNumberCheckDigit() const { return zone_.docNumberCheckDigit.text; }
  std::wstring getNationalityCode() const { return zone_.nationalityCode.text; }
  std::wstring getDateOfBirth() const { return zone_.dateOfBirth.text; }
  std::wstring getDateOfBirthCheckDigit() const { return zone_.dateOfBirthCheckDigit.text; }
  std::wstring getSex() const { return zone_.sex.text; }
  std::wstring getExpirationDate() const { return zone_.expirationDate.text; }
  std::wstring getExpirationDateCheckDigit() const { return zone_.expirationDateCheckDigit.text; }
  std::wstring getOptionalData() const { return zone_.optionalData.text; }
  std::wstring getOptionalDataCheckDigit() const { return zone_.optionalDataCheckDigit.text; }
  std::wstring getCompositeCheckDigit() const { return zone_.compositeCheckDigit.text; }

  MRZParseField getDocClassCodeField() const { return zone_.docClassCode.place; }
  MRZParseField getDocClassNameField() const { return zone_.docClassName.place; }
  MRZParseField getStateCodeField() const { return zone_.stateCode.place; }
  MRZParseField getPrimaryIdentifierField() const { return zone_.primaryIdentifier.place; }
  MRZParseField getSecondaryIdentifierField() const { return zone_.secondaryIdentifier.place; }
  MRZParseField getDocNumberField() const { return zone_.docNumber.place; }
  MRZParseField getDocNumberCheckDigitField() const { return zone_.docNumberCheckDigit.place; }
  MRZParseField getNationalityCodeField() const { return zone_.nationalityCode.place; }
  MRZParseField getDateOfBirthField() const { return zone_.dateOfBirth.place; }
  MRZParseField getDateOfBirthCheckDigitField() const { return zone_.dateOfBirthCheckDigit.place; }
  MRZParseField getSexField() const { return zone_.sex.place; }
  MRZParseField getExpirationDateField() const { return zone_.expirationDate.place; }
  MRZParseField getExpirationDateCheckDigitField() const {
    return zone_.expirationDateCheckDigit.place;
  }
  MRZParseField getOptionalDataField() const { return zone_.optionalData.place; }
  MRZParseField getOptionalDataCheckDigitField() const {
    return zone_.optionalDataCheckDigit.place;
  }
  MRZParseField getCompositeCheckDigitField() const { return zone_.compositeCheckDigit.place; }

  bool getDocumentNumberValid() const { return valid_.documentNumber; }
  bool getBirthDateValid() const { return valid_.birthDate; }
  bool getExpirationDateValid() const { return valid_.expirationDate; }
  bool getPersonalDataValid() const { return valid_.personalData; }
  bool getCompositeRowValid() const { return valid_.compositeRow; }
  bool getStateCodeValid() const { return valid_.stateCode; }
  bool getNationalityCodeValid() const { return valid_.nationalityCode; }
  bool getSexFieldValid() const { return valid_.sexField; }
  bool getDocClassValid() const { return valid_.docClass; }

 private:
  struct Value {
    std::wstring text;
    MRZParseField place;
  };
  struct Zone {
    Value docClassCode, docClassName, stateCode, nationalityCode;
    Value primaryIdentifier, secondaryIdentifier, sex;
    Value docNumber, docNumberCheckDigit;
    Value dateOfBirth, dateOfBirthCheckDigit;
    Value expirationDate, expirationDateCheckDigit;
    Value optionalData, optionalDataCheckDigit;
    Value compositeCheckDigit;
  };
  struct Validity {
    bool documentNumber = false;
    bool birthDate = false;
    bool expirationDate = false;
    bool personalData = false;
    bool compositeRow = false;
    bool stateCode = false;
    bool nationalityCode = false;
    bool sexField = false;
    bool docClass = false;
  };

  Value read(std::wstring_view name) const { return {GetField(name), GetParseField(name)}; }
  bool hasOptionalDataCheck() const;
  size_t numberOverflowLength() const;

  void GetDocClass();
  void GetState();
  void GetIdentifiers();
  void GetDocNumber();
  void GetNationality();
  bool GetDate(const std::wstring& name, Value& date, Value& checkDigit) const;
  void GetSex();
  void GetOptionalData();
  std::wstring GetCheckString() const;

  StandardSize size_ = TD3;
  std::array<std::wstring, 3> rows_;
  Zone zone_;
  Validity valid_;
};

}  // namespace tavex::vel::mrz
