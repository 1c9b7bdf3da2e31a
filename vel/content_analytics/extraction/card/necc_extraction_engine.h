// Finds the number and the expiry date of a payment card among a document's recognised words.
//
// Numbers come from four strategies over the words' line segments: four groups of four digits,
// three groups of five, runs of digit words whose digits pass the issuer test, and four groups of
// four stacked under one another. The longest candidate is added, the first of equal length. An
// expiry date is month, any one character, year, within the central band of the page. There is
// no model, and no check digit is computed.
#pragma once

#include <string>
#include <vector>

#include "vel/content_analytics/extraction/debug_log.h"
#include "vel/content_analytics/extraction/extraction_engine.h"
#include "vel/document/field.h"

namespace tavex::vel::content_analytics::extraction {

using LineSegments = std::vector<std::vector<std::size_t>>;

// Whether the digits have the length and issuer prefix of a card number. Fewer than 12 never
// pass, 15 always do.
bool isPotentialCCNumber(const std::wstring& digits);

class NECCExtractionEngine : public ExtractionEngine {
 public:
  static const std::wstring NECC_EXTRACTION_ENGINE_TYPE;

  NECCExtractionEngine() = default;
  // Copies start with the log off.
  NECCExtractionEngine(const NECCExtractionEngine& other);
  NECCExtractionEngine& operator=(const NECCExtractionEngine& other);
  ~NECCExtractionEngine() override = default;

  // ".FieldNames" needs two labels: the number's, then the expiry date's.
  void initialize(Configuration& configuration, const std::wstring& section) override;
  bool extract(Document& document) override;
  void initializeTraining(bool clear, bool vacuum) override;
  bool addTrainingDocument(Document& document, int documentId) override;
  bool trainModel() override;
  void saveRuntimeModelTo(std::ostream& stream) override;
  void loadRuntimeModelFrom(std::istream& stream) override;
  ModelStatus getModelStatus() override;
  void clearTemporaryStorage() override;

  // Each appends its candidates.
  void tryFourDigitGroups(const Document& document, const LineSegments& segments,
                          std::vector<document::Field>& candidates) const;
  void tryFiveDigitGroups(const Document& document, const LineSegments& segments,
                          std::vector<document::Field>& candidates) const;
  void trySixteenDigitsTotal(const Document& document, const LineSegments& segments,
                             std::vector<document::Field>& candidates) const;
  void tryStackedDigitGroups(const Document& document, const LineSegments& segments,
                             std::vector<document::Field>& candidates) const;

 private:
  void tryDigitGroups(const Document& document, const LineSegments& segments, std::size_t digits,
                      std::size_t groups, std::vector<document::Field>& candidates) const;
  document::Field candidate(const Document& document, const std::vector<std::size_t>& elements,
                            std::wstring value) const;
  bool addExpiryDate(Document& document, const LineSegments& segments);

  std::wstring sectionName;
  std::vector<std::wstring> fieldNames;
  DebugLog debugStream;
};

}  // namespace tavex::vel::content_analytics::extraction
