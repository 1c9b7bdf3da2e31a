/*
 * Picks a layout by the number and length of the lines, and where several share a size by document
 * class, issuing state or a filler, then runs that layout's validation engine. The engine works on
 * a scratch document that starts with only the zone's lines. Afterwards, fields that no check
 * digit covers are graded by their least sure character.
 */
#include "vel/validation/mrz/quick/mrz_parser.h"

#include <mutex>
#include <utility>

#include "vel/mrz/standard_size.h"
#include "vel/validation/mrz/mrz_validation_engine.h"
#include "vel/validation/mrz/quick/layouts.h"

namespace tavex::jnx::quick_extractor {
namespace {

using vel::document::Field;
using Fields = std::vector<Field>;

// What the surest characters add to the confidence of an unverified field.
constexpr float kGradeRange = 0.1f;
// Falls between two reader grades: a least sure character of 4/9 gives 0.2 + 0.044 = 0.244 and the
// field is dropped, 5/9 gives 0.256 and it stays.
constexpr float kLeastRomanianNationalityGrade = 0.25f;
constexpr size_t kOtherLicenceFillerAt = 17;

// The validation engine of one layout.
class Parser final : public MrzParser {
 public:
  explicit Parser(const ValidatorConfigurationBuilder& builder) {
    engine_.initialize(builder.build(), ValidatorConfigurationBuilder::kSection);
    for (const std::wstring& name : builder.uncheckedFieldNames()) {
      unchecked_.emplace_back(name, builder.range(name));
    }
  }

  Fields parse(const Mrz& mrz) override {
    vel::document::Document scratch;
    scratch.addPage(0, 1, 1);
    mrz.toDocument(scratch, 0);
    {
      // Validation changes the engine, which all callers of this layout share. The grading below
      // needs no lock: it touches only the local document and unchecked_, fixed since
      // construction.
      const std::scoped_lock lock(engineMutex_);
      engine_.validate(scratch, false);
    }

    for (const auto& [name, range] : unchecked_) {
      const float grade = mrz.confidence(range.line, range.start, range.length) * kGradeRange +
                          vel::mrz::kUnverifiedConfidence;
      for (int id : scratch.getFields(name)) scratch.getField(id).setConfidence(grade);
    }
    return std::move(scratch.getFields());
  }

 private:
  std::vector<std::pair<std::wstring, ValidatorConfigurationBuilder::Range>> unchecked_;
  vel::validation::MRZValidationEngine engine_;
  std::mutex engineMutex_;
};

// Each layout's engine is built on first use, and then shared by all callers.
template <ValidatorConfigurationBuilder (*describe)()>
Fields parseAs(const Mrz& mrz) {
  // A local static is initialised once even when first calls coincide, and each describe function
  // has its own.
  static Parser parser(describe());
  return parser.parse(mrz);
}

std::string issuingState(const Mrz& mrz) { return mrz.value(0, 2, 3); }

Fields parseTd2Size(const Mrz& mrz) {
  const std::string documentClass = mrz.value(0, 0, 1);
  const bool isIdCard = documentClass == "I";
  // Tested before td2, which has the same measures but other field positions.
  if (isIdCard && issuingState(mrz) == "FRA") return parseAs<layouts::frenchIdCard>(mrz);
  if (documentClass == "V") return parseAs<layouts::smallVisa>(mrz);

  Fields fields = parseAs<layouts::td2>(mrz);
  if (isIdCard && issuingState(mrz) == "ROU") {
    std::erase_if(fields, [](const Field& field) {
      return field.getLabel() == L"Nationality" &&
             field.getConfidence() < kLeastRomanianNationalityGrade;
    });
  }
  return fields;
}

Fields parseSingleLine(const Mrz& mrz) {
  if (issuingState(mrz) == "FRA") return parseAs<layouts::frenchLicence>(mrz);
  if (issuingState(mrz) == "NLD") return parseAs<layouts::dutchLicence>(mrz);
  if (mrz.value(0, kOtherLicenceFillerAt, 1) == "<") return parseAs<layouts::otherLicence>(mrz);
  return {};
}

}  // namespace

Fields ValidatorBasedMrzParser::parse(const Mrz& mrz) {
  const auto measures = [&](size_t lines, size_t characters) {
    // The count comes first because lineLength throws on uneven lines; && calls it only when the
    // count fits.
    return mrz.lineCount() == lines && mrz.lineLength() == characters;
  };
  if (measures(3, vel::mrz::kTd1LineLength)) return parseAs<layouts::td1>(mrz);
  if (measures(2, vel::mrz::kTd2LineLength)) return parseTd2Size(mrz);
  if (measures(2, vel::mrz::kTd3LineLength)) return parseAs<layouts::td3>(mrz);
  if (measures(1, vel::mrz::kTd1LineLength)) return parseSingleLine(mrz);
  return {};
}

}  // namespace tavex::jnx::quick_extractor
