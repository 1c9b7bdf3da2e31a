/*
 * Translates between typed configuration records and the dotted keys of one configuration tree.
 * The getters read the tree afresh at each call and the setters write straight into it, so a value
 * that was set shows in the next get. Everything about fields starts from the list of field names:
 * it decides which per-field keys are read, and the selections by kind are built on that reading.
 * Engine settings go through one table of keys, used in both directions.
 */
#include "field_harvest/engines/omra_ocr_configuration.h"

#include <stdexcept>

namespace tavex::field_harvest::ocr_engine::configuration {
namespace {

constexpr wchar_t kVariantKey[] = L"VariantConfiguration.ConfigurationName";
constexpr wchar_t kFieldNamesKey[] = L"FieldsConfiguration.FieldNames";
constexpr wchar_t kFallbackKey[] = L"IsFallbackEnabled";
constexpr wchar_t kTesseractDataPathKey[] = L"TesseractConfiguration.TesseractEngine.DataPath";

// For the field "Total" and the suffix ".Template" this gives
// "FieldsConfiguration.Total.Template". The suffix brings its own dot.
std::wstring fieldKey(const std::wstring& fieldName, const wchar_t* suffix) {
  return L"FieldsConfiguration." + fieldName + suffix;
}

// The engine keys that must be present, in the order of EngineConfiguration.
struct EngineKey {
  const wchar_t* key;
  // A pointer to member, so that one table row serves both the getter and the setter. A new
  // required key needs only a new row here, besides its member.
  std::wstring EngineConfiguration::*member;
};
constexpr EngineKey kRequiredEngineKeys[] = {
    {L"AbbyyConfiguration.FREngine.BinPath", &EngineConfiguration::abbyyBinPath},
    {L"AbbyyConfiguration.FREngine.Version", &EngineConfiguration::abbyyVersion},
    {L"AbbyyConfiguration.RTREngine.ResourcesPath", &EngineConfiguration::abbyyResourcesPath},
    {L"EqpxConfiguration.FindText.OpStringFile", &EngineConfiguration::eqpxFindTextOpStringFile},
    {L"EqpxConfiguration.FindText.OpStringValue", &EngineConfiguration::eqpxFindTextOpStringValue},
    {L"EqpxConfiguration.RecognizeText.OpStringFile",
     &EngineConfiguration::eqpxRecognizeTextOpStringFile},
    {L"EqpxConfiguration.RecognizeText.OpStringValue",
     &EngineConfiguration::eqpxRecognizeTextOpStringValue},
    {L"GoogleConfiguration.GoogleVisionEngine.BearerToken",
     &EngineConfiguration::googleBearerToken},
};

}  // namespace

std::wstring OmraOcrConfiguration::getVariantConfigurationName() const {
  return m_tree.getWStringValue(kVariantKey);
}

void OmraOcrConfiguration::setVariantConfigurationName(const std::wstring& name) {
  m_tree.setWStringValue(kVariantKey, name);
}

// The result follows the order of the name list, and a name listed twice gives two equal entries.
std::vector<FieldConfiguration> OmraOcrConfiguration::getFieldConfigurations() const {
  std::vector<FieldConfiguration> list;
  for (const std::wstring& name : m_tree.getWStringValues(kFieldNamesKey)) {
    std::wstring configurationName = m_tree.getWStringValue(fieldKey(name, L".ConfigurationName"));
    std::wstring templateName = m_tree.getWStringValue(fieldKey(name, L".Template"));
    list.push_back({name, std::move(configurationName), std::move(templateName)});
  }
  return list;
}

// Writes the two keys of one field and leaves the list of field names alone. A field whose name is
// not in that list is therefore not returned by getFieldConfigurations().
void OmraOcrConfiguration::setFieldConfiguration(const FieldConfiguration& fieldConfiguration) {
  const std::wstring& name = fieldConfiguration.fieldName;
  m_tree.setWStringValue(fieldKey(name, L".ConfigurationName"),
                         fieldConfiguration.configurationName);
  m_tree.setWStringValue(fieldKey(name, L".Template"), fieldConfiguration.templateName);
}

// Fields that the list does not mention keep their settings. When a field occurs twice, the later
// entry overwrites the earlier one.
void OmraOcrConfiguration::setFieldConfigurations(const std::vector<FieldConfiguration>& list) {
  for (const FieldConfiguration& fieldConfiguration : list) {
    setFieldConfiguration(fieldConfiguration);
  }
}

std::vector<FieldConfiguration> OmraOcrConfiguration::getFieldConfigurations(
    EngineKind kind) const {
  std::vector<FieldConfiguration> ofKind;
  // The loop runs over a temporary list, so entries can be moved out of it without touching the
  // tree.
  for (FieldConfiguration& entry : getFieldConfigurations()) {
    if (engineKindOf(entry.configurationName) == kind) ofKind.push_back(std::move(entry));
  }
  return ofKind;
}

EngineConfiguration OmraOcrConfiguration::getEngineConfiguration() const {
  EngineConfiguration engines;
  for (const EngineKey& key : kRequiredEngineKeys) {
    engines.*key.member = m_tree.getWStringValue(key.key);
  }
  // The data path is the one optional engine setting, which is why it stays out of the table of
  // required keys.
  m_tree.tryGetWStringValue(kTesseractDataPathKey, engines.tesseractDataPath);
  return engines;
}

void OmraOcrConfiguration::setEngineConfiguration(const EngineConfiguration& engineConfiguration) {
  for (const EngineKey& key : kRequiredEngineKeys) {
    m_tree.setWStringValue(key.key, engineConfiguration.*key.member);
  }
  // The tree's setters create nothing, and the data path may be absent.
  std::wstring present;
  // A key that exists is written even with an empty path, so that an old path can be cleared. Only
  // an empty path for an absent key is skipped.
  if (m_tree.tryGetWStringValue(kTesseractDataPathKey, present) ||
      !engineConfiguration.tesseractDataPath.empty()) {
    m_tree.setWStringValue(kTesseractDataPathKey, engineConfiguration.tesseractDataPath);
  }
}

bool OmraOcrConfiguration::isFallbackEnabled() const {
  // Fallback counts as enabled unless the tree says otherwise.
  bool enabled = true;
  m_tree.tryGetBoolValue(kFallbackKey, enabled);
  return enabled;
}

// Groups the fields by engine and keeps their listed order within each group. Two Eqpx fields
// around a Tesseract one give an Eqpx list of two and a Tesseract list of one. A kind without
// fields has no entry in the map.
std::map<EngineKind, std::vector<FieldConfiguration>>
OmraOcrConfiguration::getFieldConfigurationsByKind() const {
  std::map<EngineKind, std::vector<FieldConfiguration>> byKind;
  for (FieldConfiguration& entry : getFieldConfigurations()) {
    const EngineKind kind = engineKindOf(entry.configurationName);
    // One unsupported name fails the whole call, whereas getFieldConfigurations(kind) just passes
    // over names of other kinds.
    if (kind == Unsupported) throw std::runtime_error("Unsupported field configuration name");
    byKind[kind].push_back(std::move(entry));
  }
  return byKind;
}

}  // namespace tavex::field_harvest::ocr_engine::configuration
