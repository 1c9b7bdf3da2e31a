// The engine's run over a page image.

#include <algorithm>
#include <utility>

#include "jnx/qpxwrapper/qpx.h"
#include "jnx/utilities/io.h"
#include "vel/document/storage/serializer.h"
#include "vel/mrz/operations.h"
#include "vel/mrz/zone_reading.h"
#include "vel/validation/engines/list_validation_engine.h"
#include "vel/validation/engines/regex_validation_engine.h"
#include "vel/validation/mrz/mrz_validation_engine.h"

namespace tavex::vel::validation {
namespace {

using jnx::qpxwrapper::native::Qpx;
using jnx::qpxwrapper::native::QpxImage;

constexpr float kLineFieldConfidence = 0.1f;
constexpr wchar_t kWorkflowsSection[] = L"ValidationWorkflows";

// Shares the matrix's pixels where it can; false when the engine cannot take them.
bool wrap(const cv::Mat& pixels, QpxImage& image) {
  // The pixels may be shared and not copied, so the matrix has to outlive the image made from it.
  return image.fromMat(pixels, /*copy=*/false, /*packBinary=*/false, QpxImage::kDefaultDpi) >= 0;
}

void removeLineFields(Document& document, size_t lineCount) {
  for (size_t line = 0; line < lineCount; ++line) {
    const std::wstring label = mrz::lineLabel(line);
    document.removeFieldsIf([&](const Field& field) { return field.getLabel() == label; });
  }
}

}  // namespace

// Reads the zone into a document of its own, normalizes it there and merges it into the caller's
// only at the end. Dates are converted before removeChevrons, because an unknown date is
// recognised by its fillers. Names are handled after the workflows, so one that may be cut short
// leaves that step with confidence 0, whatever those engines gave it. Check digits that fail do
// not stop the merge; they only keep isValid_ false.
void MRZValidationEngine::validate(Document& document, const cv::Mat& image,
                                   bool consistencyCheck) {
  isValid_ = false;
  if (consistencyCheck && !isConsistencyCheck_) return;
  if (image.empty()) fail("Input image is empty.");
  log(L"Validating document");

  mrzParser_.mrzLines.clear();
  Document zone;
  const bool isVerified = getMrzDocument(image, locateBand(image), zone);
  // getDocumentAndValidateChecksum adds its verdict field to every zone it parses, so an empty
  // zone means that no attempt gave the right number of lines.
  if (zone.getFields().empty()) return;

  convertDateFormats(zone);
  validateRegexAndListFields(zone);
  handleNameFields(zone);
  handleNationalityFields(zone);
  removeChevrons(zone);
  merge(zone, document);

  // Neither these lines nor the ones that they replace count in the verdict.
  const Lines& lines = mrzParser_.mrzLines;
  removeLineFields(document, lines.size());
  // Fields that the document held before this run count as well.
  isValid_ = isVerified && areAllFieldsVerified(document);
  for (size_t line = 0; line < lines.size(); ++line) {
    document.addField(0, {}, mrz::lineLabel(line), lines[line], kLineFieldConfidence);
  }
}

// The zone, or else the bottom of the image. May be empty.
cv::Rect MRZValidationEngine::locateBand(const cv::Mat& image) {
  mrzLocator_.reset();
  mrzLocator_.locate(image, mrz::MRZLocator::kEstimateDpi);
  cv::Rect band = mrzLocator_.zoneRect;
  if (mrzLocator_.lineRects.empty() || band.empty()) {
    const float rows = static_cast<float>(image.rows);
    const float height = mrzLocator_.settings.MRZHeightRegion * rows;
    // With 1000 rows and a region of 0.25 the band starts at row 750 and is 250 high. A region of
    // 1.2 would start it at -200.
    band = {0, mrz::truncateToPixels(rows - height), image.cols, mrz::truncateToPixels(height)};
    if (band.y < 0) fail("Invalid image size. Check MRZLocator.MRZHeightRegion configuration.");
  }
  // Clipped because cutting a rectangle that reaches past the image out of it would make OpenCV
  // throw. Without any overlap the result is empty, which getMrzDocument tests for.
  return band & cv::Rect({}, image.size());
}

// Whether lines were read whose composite check digits hold. `zone` keeps the last lines parsed.
bool MRZValidationEngine::getMrzDocument(const cv::Mat& image, const cv::Rect& band,
                                         Document& zone) {
  const auto verifies = [&](const std::optional<Lines>& lines) {
    return lines && std::ssize(*lines) == layout().numberLines &&
           getDocumentAndValidateChecksum(zone, *lines);
  };
  // The first attempt reads the whole image; only the second uses the band. An attempt with the
  // wrong number of lines never reaches the parser, so the zone of an earlier attempt survives it.
  if (verifies(readZoneLines(image))) return true;
  return tryNormalOcr_ && !band.empty() && verifies(readTextLines(image(band)));
}

std::optional<MRZValidationEngine::Lines> MRZValidationEngine::readZoneLines(
    const cv::Mat& image) const {
  QpxImage source;
  if (!wrap(image, source)) return std::nullopt;
  const mrz::ZoneReading reading = mrz::readZone(
      source, {.suppressBackground = suppressBackground_, .documentKind = eqpxFormatName_});
  if (reading.status < 0) return std::nullopt;

  Lines lines;
  for (const mrz::ZoneLine& line : reading.lines) {
    lines.push_back(jnx::utilities::Io::fromUTF8(line.text));
  }
  return lines;
}

// The words of the band that are as long as the layout's lines.
std::optional<MRZValidationEngine::Lines> MRZValidationEngine::readTextLines(
    const cv::Mat& band) const {
  QpxImage source;
  QpxImage processed;
  std::string report;
  std::string xml;
  if (!wrap(band, source) ||
      Qpx::processPage(source, generateOps(band.cols, band.rows), processed, report) < 0 ||
      Qpx::createZepl(processed, report, "", xml) < 0) {
    return std::nullopt;
  }

  const Document recognised = document::Serializer::deserialize(xml.data());
  Lines lines;
  for (const document::Element& word : recognised.getElements()) {
    // A line that recognition splits into shorter words has none of full length and is dropped,
    // which leaves getMrzDocument short of a line.
    if (std::ssize(word.getToken()) == layout().numberCharacters) lines.push_back(word.getToken());
  }
  return lines;
}

std::string MRZValidationEngine::generateOps(int width, int height) {
  mrz::EngineSettings settings = mrz::snippetSettings(width, height);
  settings.insert({{"Advanced_Threshold_Dot_Matrix_Image_Enable", 0},
                   {"CBinarize.Cleanup_Slider_Pos.Int", 2},
                   {"CBinarize.Contrast_Slider_Pos.Int", 5},
                   {"CBinarize.Enhance_Binarization.Int", 1}});
  std::string operations = "_RecognizeTextSnippet_";
  for (const auto& [name, value] : settings) operations += mrz::propertyElement(name, value);
  return operations;
}

void MRZValidationEngine::validateRegexAndListFields(Document& zone) {
  // A debug file shows every use from its "Initializing" on.
  if (!workflows_ || debug_) {
    std::wstring type;
    configuration_.tryGetWStringValue(std::wstring(kWorkflowsSection) + L".EngineType", type);
    if (type != MultiValidationEngine::MULTI_VALIDATION_ENGINE_TYPE) return;

    // Set up in a local first: if initialization throws, workflows_ does not end up holding a
    // half-configured engine.
    auto workflows = std::make_unique<MultiValidationEngine>();
    workflows->setEngineTypesOverride({RegexValidationEngine::REGEX_VALIDATION_ENGINE_TYPE,
                                       ListValidationEngine::LIST_VALIDATION_ENGINE_TYPE});
    workflows->initialize(configuration_, kWorkflowsSection);
    workflows_ = std::move(workflows);
  }
  // The workflows act only through what they change in the zone; their own verdict is not asked
  // for.
  workflows_->validate(zone, false);
}

}  // namespace tavex::vel::validation
