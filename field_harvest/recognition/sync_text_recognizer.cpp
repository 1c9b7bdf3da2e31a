#include "field_harvest/recognition/sync_text_recognizer.h"

#include <algorithm>
#include <stdexcept>

#include "field_harvest/common/log_settings.h"
#include "field_harvest/common/names.h"
#include "field_harvest/common/omra_document.h"
#include "field_harvest/recognition/field_texts.h"
#include "jnx/utilities/io.h"

namespace tavex::field_harvest::recognition {
namespace {

using namespace ocr_engine::configuration;

// Finds text lines and inverted text on a despeckled, binarised page, breaking lines at gaps.
constexpr wchar_t kAllTextOperations[] =
    L"_DeviceType_0    _DoNoPageDetection_    _DoEnhancedBinarization_    _DoDespeck_10    "
    L"_DoRecognizeTextMP_    "
    L"_LoadSetting_<Property Name = \"CFindText.Direction.Byte\" Value=\"1\" "
    L"Comment=\"DEFAULT   3\" />    "
    L"_LoadSetting_<Property Name = \"CFindText.UpsideDown.Bool\" Value=\"0\" "
    L"Comment=\"DEFAULT   1\" />    "
    L"_LoadSetting_<Property Name = \"CFindText.BreakOnGaps.Bool\" Value=\"1\" "
    L"Comment=\"DEFAULT   0\" />    "
    L"_LoadSetting_<Property Name = \"CFindText.FindInvertedText\" Value=\"1\" "
    L"Comment=\"DEFAULT   0\" />";

const FieldConfiguration* configurationOf(const FieldConfigurations& configurations,
                                          const std::wstring& fieldName) {
  const auto found = std::ranges::find(configurations, fieldName, &FieldConfiguration::fieldName);
  return found != configurations.end() ? &*found : nullptr;
}

const OcrField* fieldLabelled(const std::vector<OcrField>& fields, const std::wstring& label) {
  const auto found = std::ranges::find(fields, label, &OcrField::label);
  return found != fields.end() ? &*found : nullptr;
}

// Known values of fields configured for Arabic are written in reading order, which engines see
// reversed.
std::vector<OcrField> adjustedKnownFields(const std::vector<OcrField>& knownFields,
                                          const FieldConfigurations& all) {
  FieldConfigurations arabic;
  std::ranges::copy_if(all, std::back_inserter(arabic), [](const FieldConfiguration& entry) {
    return listsArabic(entry.configurationName);
  });
  std::vector<OcrField> adjusted = knownFields;
  for (OcrField& field : adjusted) {
    if (!field.value.empty() && configurationOf(arabic, field.label)) {
      field.value = reverseWords(field.value);
    }
  }
  return adjusted;
}

}  // namespace

SyncTextRecognizer::SyncTextRecognizer()
    : SyncTextRecognizer(std::make_unique<ocr_engine::OcrEngineFactory>(),
                         std::make_unique<ocr_engine::fallback::OcrEngineAvailability>()) {}

SyncTextRecognizer::SyncTextRecognizer(
    std::unique_ptr<ocr_engine::IOcrEngineFactory> engineFactory,
    std::unique_ptr<ocr_engine::fallback::IOcrEngineAvailability> availability)
    : m_engineFactory(std::move(engineFactory)),
      m_documentFactory(std::make_unique<document::OmraDocumentFactory>()),
      m_availability(std::move(availability)) {}

SyncTextRecognizer::SyncTextRecognizer(const SyncTextRecognizer& other)
    : m_configuration(cloned(other.m_configuration)),
      m_engineFactory(cloned(other.m_engineFactory)),
      m_documentFactory(cloned(other.m_documentFactory)),
      m_availability(cloned(other.m_availability)) {
  for (const auto& [kind, engine] : other.m_engines) m_engines.emplace(kind, cloned(engine));
}

SyncTextRecognizer::~SyncTextRecognizer() = default;

const IOcrConfiguration& SyncTextRecognizer::configuration() const {
  if (!m_configuration) throw std::runtime_error("Text recognizer is not initialized");
  return *m_configuration;
}

// Engines made for an earlier configuration read the new one's settings too.
void SyncTextRecognizer::initialize(std::unique_ptr<IOcrConfiguration> config) {
  logLazily([] { return L"SyncTextRecognizer::initialize"; });
  if (!m_engines.empty()) initializeEngines(config->getEngineConfiguration());
  m_configuration = std::move(config);
}

void SyncTextRecognizer::initializeEngines(const EngineConfiguration& settings) {
  for (auto& [kind, engine] : m_engines) engine->initialize(settings);
}

ocr_engine::IOcrEngine& SyncTextRecognizer::getEngine(Kind kind,
                                                      const EngineConfiguration& settings,
                                                      const std::wstring& configurationName) {
  if (const auto cached = m_engines.find(kind); cached != m_engines.end()) return *cached->second;
  std::unique_ptr<ocr_engine::IOcrEngine> engine = m_engineFactory->create(kind);
  if (!engine) {
    throw std::runtime_error("No OCR engine for configuration: " +
                             jnx::utilities::Io::toUTF8(configurationName));
  }
  engine->initialize(settings);
  return *m_engines.emplace(kind, std::move(engine)).first->second;
}

std::unique_ptr<document::IDocument> SyncTextRecognizer::findWithVariant(
    const image::IImage& image) {
  const std::wstring variant = configuration().getVariantConfigurationName();
  ocr_engine::IOcrEngine& engine =
      getEngine(engineKindOf(variant), configuration().getEngineConfiguration(), variant);
  return engine.fullPageOcr(image, variant);
}

std::unique_ptr<document::IDocument> SyncTextRecognizer::findText(const image::IImage& image) {
  logLazily([] { return L"SyncTextRecognizer::findText"; });
  return findWithVariant(image);
}

std::unique_ptr<document::IDocument> SyncTextRecognizer::recognizeAllText(
    const image::IImage& image) {
  logLazily([] { return L"SyncTextRecognizer::recognizeAllText"; });
  EngineConfiguration settings = configuration().getEngineConfiguration();
  const std::wstring kept = settings.eqpxFindTextOpStringValue;
  settings.eqpxFindTextOpStringValue = kAllTextOperations;
  m_configuration->setEngineConfiguration(settings);
  settings.eqpxFindTextOpStringValue = kept;
  // The configuration and the engines get their own value back, also after a failure.
  const auto restore = [&] {
    m_configuration->setEngineConfiguration(settings);
    initializeEngines(settings);
  };
  std::unique_ptr<document::IDocument> found;
  try {
    initializeEngines(configuration().getEngineConfiguration());
    found = findWithVariant(image);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return found;
}

std::unique_ptr<document::IDocument> SyncTextRecognizer::runRegional(
    Kind kind, const image::IImage& image, const std::vector<OcrField>& knownFields,
    const std::vector<FieldRegion>& regions) {
  ocr_engine::IOcrEngine& engine =
      getEngine(kind, configuration().getEngineConfiguration(), names::kindName(kind));
  return engine.regionalOcr(image, knownFields, regions);
}

bool SyncTextRecognizer::isAvailable(Kind kind) const {
  return m_availability->isAvailable(kind, configuration(), true);
}

std::unique_ptr<document::IDocument> SyncTextRecognizer::newPage(const image::IImage& image) const {
  std::unique_ptr<document::IDocument> page = m_documentFactory->create();
  page->addPage({image.getWidth(), image.getHeight()});
  return page;
}

// The image engine reads its own fields and locates every other; only its own go to the result.
std::unique_ptr<document::IDocument> SyncTextRecognizer::imageEngineResult(
    const document::IDocument& located) const {
  const FieldConfigurations all = configuration().getFieldConfigurations();
  const bool arabicVariant = listsArabic(configuration().getVariantConfigurationName());
  std::unique_ptr<document::IDocument> own = m_documentFactory->create();
  const std::vector<PageSize> pages = located.getPageSizes();
  for (int page = 0; page < static_cast<int>(pages.size()); ++page) {
    own->addPage(pages[page]);
    for (const OcrElement& element : located.getElements(page)) own->addElement(element, page);
    for (OcrField field : located.getFields(page)) {
      const FieldConfiguration* entry = configurationOf(all, field.label);
      if (entry && engineKindOf(entry->configurationName) != Eqpx) continue;
      if (arabicVariant) field.value = repairArabicArticle(field.value);
      own->addField(field, page);
    }
  }
  return own;
}

// Known values first where nothing is to be gained, then Tesseract at the places the image engine
// found, then at the known fields' places, and known values for whatever is still missing.
std::unique_ptr<document::IDocument> SyncTextRecognizer::tesseractResult(
    const image::IImage& image, const std::vector<OcrField>& knownFields,
    const document::IDocument& located) {
  const FieldConfigurations tesseractFields = configuration().getFieldConfigurations(Tesseract);
  const std::vector<std::wstring> variantLanguages =
      parseConfigurationName(configuration().getVariantConfigurationName()).languages;
  std::unique_ptr<document::IDocument> read = newPage(image);
  for (const FieldConfiguration& entry : tesseractFields) {
    const OcrField* known = fieldLabelled(knownFields, entry.fieldName);
    const std::vector<std::wstring> languages =
        parseConfigurationName(entry.configurationName).languages;
    if (known && languages == variantLanguages && languages.size() <= 1) read->addField(*known, 0);
  }
  FieldConfigurations remaining = withoutFieldsOf(tesseractFields, read->getFields());
  const std::vector<OcrField> locatedFields = located.getFields();
  for (const std::vector<OcrField>* places : {&locatedFields, &knownFields}) {
    read->merge(*runRegional(Tesseract, image, {}, regionsAt(remaining, *places)));
    remaining = withoutFieldsOf(remaining, read->getFields());
  }
  for (const FieldConfiguration& entry : remaining) {
    if (const OcrField* known = fieldLabelled(knownFields, entry.fieldName)) {
      read->addField(*known, 0);
    }
  }
  return read;
}

std::unique_ptr<document::IDocument> SyncTextRecognizer::recognizeText(
    const image::IImage& image, const std::vector<OcrField>& knownFields) {
  logLazily([] { return L"SyncTextRecognizer::recognizeText"; });
  std::unique_ptr<document::IDocument> result = newPage(image);
  const FieldConfigurations all = configuration().getFieldConfigurations();
  const std::vector<OcrField> known = adjustedKnownFields(knownFields, all);
  const FieldConfigurations googleFields = configuration().getFieldConfigurations(Google);
  if (all.size() != googleFields.size()) {
    // The image engine runs without asking whether it is available.
    const std::unique_ptr<document::IDocument> located =
        runRegional(Eqpx, image, known, regionsOf(configuration().getFieldConfigurations(Eqpx)));
    result->merge(*imageEngineResult(*located));
    const FieldConfigurations abbyyFields = configuration().getFieldConfigurations(Abbyy);
    if (isAvailable(Abbyy) && !abbyyFields.empty()) {
      result->merge(
          *runRegional(Abbyy, image, known, regionsAt(abbyyFields, located->getFields())));
    }
    if (isAvailable(Tesseract) && !configuration().getFieldConfigurations(Tesseract).empty()) {
      result->merge(*tesseractResult(image, known, *located));
    }
  }
  if (isAvailable(Google) && !googleFields.empty()) {
    result->merge(*runRegional(Google, image, known, regionsOf(googleFields)));
  }
  return result;
}

}  // namespace tavex::field_harvest::recognition
