// From the zone's lines to labelled fields.
#include <algorithm>

#include "vel/content_analytics/mrz_alpha/mrz_extractor.h"
#include "vel/mrz/mrz_parser_common.h"

namespace tavex::vel::content_analytics::mrz_alpha {
namespace {

using document::Document;
using document::Element;
using mrz::MRZParseField;
using mrz::MRZParser;

// Cuts labelled fields out of the recognised lines of a zone. The lines are copied into a helper
// that checks their lengths, cuts text by row and position, and turns character positions into
// boxes. One path uses the fixed standard layouts and corrects letters and digits by field type,
// writing each correction back into the copied lines so that later cuts see it. The other follows
// a configured layout and writes the characters as read. In both, the configured labels decide
// which fields are added and in what order.
constexpr size_t kMinLineLength = 10;
constexpr float kConfidence = 1;

// The lines of a zone, from which fields are cut into a document.
class ZoneLines {
 public:
  // Elements below the minimum length are dropped, so a row number counts only the lines that are
  // kept. The lines are copies: corrections change neither the document's elements nor their
  // tokens.
  explicit ZoneLines(Document& document) : document_(document) {
    std::ranges::copy_if(document.getElements(), std::back_inserter(lines_),
                         [](const Element& e) { return e.getToken().size() >= kMinLineLength; });
  }

  size_t count() const { return lines_.size(); }
  // A row past the end gives an empty text, which lets parseDocument ask for three lines even when
  // the layout has two.
  std::wstring text(size_t row) const { return row < count() ? lines_[row].getToken() : L""; }

  // Every line must be near the length: with 44 characters and a mismatch of 2, lengths from 42 to
  // 46 pass. No lines at all fail.
  bool haveLength(int length, int allowedMismatch) const {
    return count() >= 1 && count() <= mrz::kTd1LineCount &&
           std::ranges::all_of(lines_, [&](const Element& line) {
             return std::abs(std::ssize(line.getToken()) - length) <= allowedMismatch;
           });
  }

  // The characters at `place`, if all of it lies in a line.
  std::optional<std::wstring> cut(const MRZParseField& place) const {
    // The length is compared with what remains after the start, so substr never returns less than
    // was asked for. In a line of 44, start 42 with length 2 passes and length 3 gives nothing.
    if (place.row < 0 || place.row >= std::ssize(lines_) || place.start < 0 || place.length < 0 ||
        place.length > std::ssize(text(place.row)) - place.start) {
      return std::nullopt;
    }
    return text(place.row).substr(place.start, place.length);
  }

  // Later fields, and the whole line, then show the correction.
  void correct(const MRZParseField& place, const std::wstring& characters) {
    lines_[place.row].getToken().replace(place.start, characters.size(), characters);
  }

  // `place` must lie in a line, whose characters are taken to be evenly spaced.
  void addField(const std::wstring& label, const MRZParseField& place, std::wstring value) {
    const Element& line = lines_[place.row];
    document::Rectangle box = line.getRectangle();
    const float pitch = static_cast<float>(box.width()) / line.getToken().size();
    // Must be computed before the left edge is moved, as both edges start from the line's old
    // left. For a line at 100 that is 880 wide with 44 characters the pitch is 20, so start 5 and
    // length 3 give 200 to 260.
    box.right = static_cast<int>(box.left + (place.start + place.length) * pitch);
    box.left = static_cast<int>(box.left + place.start * pitch);
    document_.addField(0, box, label, std::move(value), kConfidence);
  }

  // Those that `labels` names: "Line0" and so on.
  void addWholeLines(const std::vector<std::wstring>& labels) {
    for (const std::wstring& label : labels) {
      for (size_t row = 0; row < count(); ++row) {
        if (label != L"Line" + std::to_wstring(row)) continue;
        document_.addField(0, lines_[row].getRectangle(), label, text(row), kConfidence);
      }
    }
  }

 private:
  Document& document_;
  std::vector<Element> lines_;
};

std::wstring asRead(std::wstring text) { return text; }

// One row of the table below: the label, the parser's methods for the place and the value, and the
// correction that suits the field's characters.
struct StandardField {
  std::wstring_view label;
  MRZParseField (MRZParser::*place)() const;
  std::wstring (MRZParser::*value)() const;
  std::wstring (*correction)(std::wstring);
};

constexpr auto kLetters = MRZextractor::fixAlphasError;
constexpr auto kDigits = MRZextractor::fixDigitsError;

// The class name and the document number have rules of their own.
constexpr StandardField kStandardFields[] = {
    {L"DocClassCode", &MRZParser::getDocClassCodeField, &MRZParser::getDocClassCode, kLetters},
    {L"StateCode", &MRZParser::getStateCodeField, &MRZParser::getStateCode, kLetters},
    {L"PrimaryIdentifier", &MRZParser::getPrimaryIdentifierField, &MRZParser::getPrimaryIdentifier,
     kLetters},
    {L"SecondaryIdentifier", &MRZParser::getSecondaryIdentifierField,
     &MRZParser::getSecondaryIdentifier, kLetters},
    {L"DocNumberCheckDigit", &MRZParser::getDocNumberCheckDigitField,
     &MRZParser::getDocNumberCheckDigit, kDigits},
    {L"NationalityCode", &MRZParser::getNationalityCodeField, &MRZParser::getNationalityCode,
     kLetters},
    {L"DateOfBirth", &MRZParser::getDateOfBirthField, &MRZParser::getDateOfBirth, kDigits},
    {L"DateOfBirthCheckDigit", &MRZParser::getDateOfBirthCheckDigitField,
     &MRZParser::getDateOfBirthCheckDigit, kDigits},
    {L"Sex", &MRZParser::getSexField, &MRZParser::getSex, kLetters},
    {L"ExpirationDate", &MRZParser::getExpirationDateField, &MRZParser::getExpirationDate, kDigits},
    {L"ExpirationDateCheckDigit", &MRZParser::getExpirationDateCheckDigitField,
     &MRZParser::getExpirationDateCheckDigit, kDigits},
    {L"OptionalData", &MRZParser::getOptionalDataField, &MRZParser::getOptionalData, asRead},
    {L"OptionalDataCheckDigit", &MRZParser::getOptionalDataCheckDigitField,
     &MRZParser::getOptionalDataCheckDigit, kDigits},
    {L"CompositeCheckDigit", &MRZParser::getCompositeCheckDigitField,
     &MRZParser::getCompositeCheckDigit, kDigits},
};

void addStandardField(const StandardField& field, const MRZParser& parser, ZoneLines& lines) {
  MRZParseField place = (parser.*field.place)();
  const std::wstring value = (parser.*field.value)();
  const bool isElsewhere = field.label == L"DocNumberCheckDigit" && place.length > 1;
  // The box ends with the parsed value instead of the full field: a name of 8 characters in a
  // field of 39 covers only 8.
  place.length = std::min(place.length, static_cast<int>(value.size()));
  // Taken from the lines and not from the parser's value, so corrections made by earlier fields
  // are included.
  const std::optional<std::wstring> read = lines.cut(place);
  if (!read) return;

  // The check digit of a long number stands behind the rest of that number.
  const std::wstring corrected = field.correction(isElsewhere ? value : *read);
  lines.addField(std::wstring(field.label), place, corrected);
  // A check digit found elsewhere is not written back, because it would overwrite characters of
  // the number that stand at this place.
  if (!isElsewhere) lines.correct(place, corrected);
}

// The parser has joined a long number, and repaired it only where the check digit agrees.
void addDocumentNumber(const std::wstring& label, const MRZParser& parser, ZoneLines& lines) {
  std::wstring number = parser.getDocNumber();
  // Puts fillers back where the parser has spaces, so the text written into the line keeps the
  // zone's own alphabet.
  std::ranges::replace(number, L' ', mrz::kFiller);
  MRZParseField place = parser.getDocNumberField();
  place.length = static_cast<int>(number.size());
  if (!lines.cut(place)) return;
  lines.addField(label, place, number);
  // Only the part within the layout's own number field is written back. The rest of a joined
  // number does not follow it directly in the line.
  lines.correct(place, number.substr(0, parser.GetParseField(L"DocumentNumber").length));
}

}  // namespace

int MRZextractor::parseDocument(Document& document) {
  const mrz::StandardSize size = standardSize();
  ZoneLines lines(document);
  // The total number of elements must match the layout as well, so an extra short element makes
  // the parse fail even though the helper drops it.
  if (!hasStandardSize() || std::ssize(document.getElements()) != mrz::lineCountOf(size) ||
      !lines.haveLength(mrz::lineLengthOf(size), settings_.allowedMismatch)) {
    return -1;
  }
  // A fresh parser for each document, so nothing from the previous one carries over. The size must
  // be set before parsing.
  MRZParser& parser = standardParser_ =
      MRZParser(std::vector{lines.text(0), lines.text(1), lines.text(2)});
  parser.setDocumentSize(size);
  parser.Parse();

  // The order of the labels matters, since each correction changes the lines that later fields are
  // cut from. A label that matches nothing here or among the whole lines is ignored.
  for (const std::wstring& label : settings_.fieldNames) {
    if (label == L"OptionalDataCheckDigit" && size != mrz::TD3) continue;
    const auto field = std::ranges::find(kStandardFields, label, &StandardField::label);
    if (field != std::end(kStandardFields)) {
      addStandardField(*field, parser, lines);
    } else if (label == L"DocNumber") {
      addDocumentNumber(label, parser, lines);
    } else if (label == L"DocClassName") {
      // The class name is derived by the parser and not cut from a line, so its rectangle is
      // empty.
      document.addField(0, {}, label, parser.getDocClassName(), kConfidence);
    }
  }
  // Comes last so that the whole lines show every correction made above.
  lines.addWholeLines(settings_.fieldNames);
  return 0;
}

int MRZextractor::parseDocumentG(Document& document) {
  const mrz::MRZParserConfiguration& layout = configuredParser_.parserConfiguration;
  ZoneLines lines(document);
  if (std::ssize(document.getElements()) != layout.numberLines ||
      lines.count() != document.getElements().size() ||
      !lines.haveLength(layout.numberCharacters, settings_.allowedMismatch)) {
    return -1;
  }
  // This parser is kept between documents, so the lines of the previous one must go first.
  configuredParser_.mrzLines.clear();
  for (size_t row = 0; row < lines.count(); ++row) {
    configuredParser_.mrzLines.push_back(lines.text(row));
  }
  configuredParser_.parse(lines.count());

  lines.addWholeLines(settings_.fieldNames);
  for (const std::wstring& label : settings_.fieldNames) {
    // A label used at several places in the layout adds a field for each of them.
    for (const mrz::FieldLocation at : layout.fields()) {
      if (layout.textFields.fieldNames[at] != label) continue;
      // The spans belong to the lines parsed just above, so they must not be read before that
      // call.
      const mrz::FieldSpan span = configuredParser_.fieldSpans[at];
      const MRZParseField place = {static_cast<int>(at.line), span.start, span.length};
      if (const auto text = lines.cut(place)) lines.addField(label, place, *text);
    }
  }
  return 0;
}

// A misread "8OI2" becomes "8012". The length stays the same, which the write-back into the line
// relies on.
std::wstring MRZextractor::fixDigitsError(std::wstring text) {
  std::ranges::replace(text, L'I', L'1');
  return mrz::withZerosForOs(std::move(text));
}

std::wstring MRZextractor::fixAlphasError(std::wstring text) {
  return MRZParser::correctAlphabetOCRError(std::move(text));
}

}  // namespace tavex::vel::content_analytics::mrz_alpha
