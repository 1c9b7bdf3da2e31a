/*
 * Reads an image with Tesseract and returns a new document with one page. A full page is read once
 * with all its languages together, and its words become elements of the page. Regions are read one
 * language at a time, and the best reading of each becomes a field, unless the caller already
 * knows that field. Greek letters and direction marks are cleaned up on both paths before text is
 * stored. initialize() has to come first, as it gives the inner engine its data folder and its
 * preparation steps.
 */
#include "field_harvest/engines/tesseract_engine.h"

#include <algorithm>
#include <boost/algorithm/string/erase.hpp>
#include <boost/algorithm/string/split.hpp>

#include "field_harvest/common/log_settings.h"
#include "field_harvest/engines/engine_support.h"
#include "field_harvest/engines/tesseract_text.h"

namespace tavex::field_harvest::ocr_engine::tvx_tesseract {
namespace {

// The steps of the find string that would find and read text before Tesseract does.
constexpr wchar_t kFindTextStep[] = L"_DoFindTextMP_";
// Matches the two steps only when they stand directly together. A "_DoFindTextHP_" followed by
// some other step stays in the string.
constexpr wchar_t kFindAndRecognizeSteps[] = L"_DoFindTextHP__DoRecognizeTextMP_";

// No reading yet: any reading, even of confidence 0, beats it.
constexpr float kNoReading = -1;

void logFields(const wchar_t* heading, const std::vector<OcrField>& fields) {
  logLine(heading);
  for (const std::wstring& line : fieldListing(fields)) logLine(line);
}

}  // namespace

void TesseractEngine::initialize(const configuration::EngineConfiguration& configuration) {
  logLazily([] { return L"TesseractEngine::initialize"; });
  std::wstring operations = operationsString(configuration.eqpxFindTextOpStringValue,
                                             configuration.eqpxFindTextOpStringFile);
  // Only the matched text goes and the rest closes up, so "A_DoFindTextMP_B" becomes "AB". The
  // other steps keep their order.
  boost::algorithm::erase_all(operations, kFindTextStep);
  boost::algorithm::erase_all(operations, kFindAndRecognizeSteps);
  m_internalEngine->initialize(configuration.tesseractDataPath, operations);
  logLazily([&] { return L"path to tessdata: " + configuration.tesseractDataPath; });
}

// The page added here has index 0, the index under which both recognitions store their results.
std::unique_ptr<document::IDocument> TesseractEngine::newPage(const image::IImage& image) const {
  std::unique_ptr<document::IDocument> page = m_documentFactory->create();
  page->addPage({image.getWidth(), image.getHeight()});
  return page;
}

std::unique_ptr<document::IDocument> TesseractEngine::fullPageOcr(
    const image::IImage& image, const std::wstring& configurationName) {
  logLazily([&] { return L"TesseractEngine::fullPageOcr: " + configurationName; });
  std::unique_ptr<document::IDocument> result = newPage(image);
  std::vector<OcrElement> elements =
      m_internalEngine->recognizePage(image, tesseractLanguages(configurationName));
  normalizeGreek(configurationName, elements);
  removeDirectionMarks(elements);
  for (const OcrElement& element : elements) result->addElement(element, 0);
  return result;
}

// Each language code reads the region once; the first reading of the highest confidence wins.
std::optional<OcrField> TesseractEngine::readRegion(const image::IImage& image,
                                                    const FieldRegion& region) {
  // "eng+rus" gives two passes over the region. An empty language string still splits into one
  // empty code, so the loop runs at least once.
  std::vector<std::wstring> codes;
  const std::wstring languages = tesseractLanguages(region.configurationName);
  boost::algorithm::split(codes, languages, [](wchar_t c) { return c == L'+'; });
  OcrField best{.confidence = kNoReading};
  for (const std::wstring& code : codes) {
    std::vector<OcrElement> elements =
        m_internalEngine->recognizeRegion(image, code, region.rectangle);
    normalizeGreek(region.configurationName, elements);
    removeTrailingLineEnds(elements);
    removeDirectionMarks(elements);
    if (elements.empty()) continue;
    if (elements.size() >= 2) {
      logLazily([&] {
        return L"Warning: tess regional ocr returned more than one element for field: " +
               region.fieldName;
      });
    }
    // Only the first element competes; further ones are dropped after the warning. Its text is not
    // checked, so an element whose token was cleaned down to nothing can still win.
    const OcrElement& first = elements.front();
    // A tie keeps the earlier language: with eng at 0.7, rus at 0.9 and jpn at 0.9, the reading of
    // rus stays.
    if (first.confidence <= best.confidence) continue;
    best = {region.fieldName, first.token, first.rectangle, first.confidence};
    // That model reads right to left.
    if (code == kArabicNumberCode) std::ranges::reverse(best.value);
  }
  // Still negative means that no language gave an element, and the region then adds no field to
  // the document.
  if (best.confidence < 0) return std::nullopt;
  return best;
}

std::unique_ptr<document::IDocument> TesseractEngine::regionalOcr(
    const image::IImage& image, const std::vector<OcrField>& knownFields,
    const std::vector<FieldRegion>& regions) {
  if (loggingOn()) {
    logLine(L"TesseractEngine::regionalOcr:");
    logFields(L"    knownFields:", knownFields);
  }
  std::unique_ptr<document::IDocument> result = newPage(image);
  for (const FieldRegion& region : regions) {
    // Matching is by label, and the first known field of that name is taken. It is stored with the
    // caller's own value and rectangle, and Tesseract does not run for that region.
    const auto known = std::ranges::find(knownFields, region.fieldName, &OcrField::label);
    if (known != knownFields.end()) {
      result->addField(*known, 0);
    } else if (const std::optional<OcrField> read = readRegion(image, region)) {
      result->addField(*read, 0);
    }
  }
  if (loggingOn()) logFields(L"    extracted fields:", result->getFields());
  return result;
}

}  // namespace tavex::field_harvest::ocr_engine::tvx_tesseract
