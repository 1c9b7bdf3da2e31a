// Turns a machine-readable zone into checked, normalised fields and merges them into a document.
#pragma once

#include <map>
#include <memory>
#include <opencv2/core/mat.hpp>
#include <optional>
#include <string>
#include <vector>

#include "vel/mrz/Locator/mrz_locator.h"
#include "vel/mrz/generic_mrz_parser.h"
#include "vel/validation/date/date_validation_engine.h"
#include "vel/validation/multi_validation_engine.h"

namespace tavex::vel::validation {

// The sub-section ".MRZParser" gives the layout, and ".OutLabels" the fields of it that are wanted.
// To these come "DocumentType", "MRZCheckDigitsVerification" ("true" or "false") and a passport's
// "PersonalNumber". Dates become year-month-day, and fillers go.
//
// A document is valid when the composite check digits hold and every one of its fields, also those
// that it had before, is as sure as a verified one. examples/config has a whole configuration.
class MRZValidationEngine : public ValidationEngine {
 public:
  static constexpr wchar_t MRZ_VALIDATION_ENGINE_TYPE[] = L"MrzValidationEngine";
  static constexpr wchar_t DATE_VALIDATION_ENGINE_NAME[] = L"DateValidationEngine1";

  MRZValidationEngine() : ValidationEngine(MRZ_VALIDATION_ENGINE_TYPE) {}

  void initialize(const Configuration& configuration, const std::wstring& section) override;

  // Takes the lines from the fields "MRZ1" to "MRZ3" and writes repairs back to them; with too few
  // it changes nothing. Takes part in every pass.
  void validate(Document& document, bool consistencyCheck) override;

  // Reads the lines from an 8-bit gray, BGR or BGRA image and leaves them in "MRZ1" and so on. Only
  // this form names nationalities and runs the regex and list engines of "ValidationWorkflows".
  void validate(Document& document, const cv::Mat& image, bool consistencyCheck) override;

  // Whether the composite check digits held for the last lines taken from a document.
  bool getIsisCompositeDigitValid() const { return isCompositeDigitValid_; }

  // The operations string that reads all of an image of this size as plain text.
  static std::string generateOps(int width, int height);

 private:
  using Lines = std::vector<std::wstring>;
  // Country names by three-letter code.
  using NationalityMap = std::map<std::wstring, std::wstring, std::less<>>;

  // A field of the zone's document, and the field of the layout that it came from.
  struct TypedField {
    Field* field;
    mrz::FieldLocation location;
  };

  const mrz::MRZParserConfiguration& layout() const { return mrzParser_.parserConfiguration; }
  // The layout's first field of this name. The debug file gets the names up to it.
  std::optional<mrz::FieldLocation> traceToField(const std::wstring& name) const;
  static void merge(const Document& zone, Document& document);
  static bool areAllFieldsVerified(const Document& document);

  // From a document's lines. Throughout, `zone` is the scratch document of the parsed fields.
  void run(Document& document, bool consistencyCheck) override;
  void replaceOwith0(const Document& zone, const std::wstring& fieldName, Lines& lines) const;
  void writeNumberBack(const Document& zone, Lines& lines) const;

  // From an image (mrz_from_image.cpp).
  cv::Rect locateBand(const cv::Mat& image);
  bool getMrzDocument(const cv::Mat& image, const cv::Rect& band, Document& zone);
  std::optional<Lines> readZoneLines(const cv::Mat& image) const;
  std::optional<Lines> readTextLines(const cv::Mat& band) const;
  void validateRegexAndListFields(Document& zone);

  // Parsing and repairs (mrz_checks.cpp). The first replaces `zone` and gives the composite
  // verdict.
  bool getDocumentAndValidateChecksum(Document& zone, const Lines& lines);
  bool isClassCodeAt(size_t field) const;
  std::wstring leadingValue() const;
  void addPersonalNumber(Document& zone, const Lines& lines) const;
  void addDocumentType(Document& zone) const;
  void recheckNumber(Field& number, const Lines& lines) const;

  // Normalisation (mrz_normalization.cpp).
  std::vector<TypedField> getLabels(Document& zone, const wchar_t* fieldType) const;
  void convertDateFormats(Document& zone);
  // Copies of the fields as they were.
  static std::vector<Field> prepareDateFieldsForValidation(const std::vector<TypedField>& dates);
  std::wstring getDateEngineConfigXml(const Labels& labels) const;
  void handleNameFields(Document& zone) const;
  void createNationalityMap();
  void handleNationalityFields(Document& zone) const;
  static void removeChevrons(Document& zone);

  bool isCompositeDigitValid_ = false;
  bool tryNormalOcr_ = false;  // Reads the band as plain text when the zone reader fails.
  bool suppressBackground_ = false;
  std::string eqpxFormatName_;
  const NationalityMap* nationalityMap_ = nullptr;  // One for all engines; none before initialize.
  mrz::MRZLocator mrzLocator_;
  mrz::GenericMRZParser mrzParser_;
  NestedEngine<DateValidationEngine> dateEngine_{DATE_VALIDATION_ENGINE_NAME};
  Configuration configuration_;                       // The whole tree, for the workflows.
  std::unique_ptr<MultiValidationEngine> workflows_;  // Built on first use.
};

}  // namespace tavex::vel::validation
