// Typed access to the keys of the OCR front end's configuration tree, and how configuration names
// are read.
//
// A configuration name is a kind name, "_", an operation and optionally "_" and languages joined
// by ",": Tesseract_Recognize_German,English selects Tesseract for recognising German and English.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "field_harvest/interfaces/cloneable.h"

namespace tavex::field_harvest::ocr_engine::configuration {

enum EngineKind : int {
  Unsupported = 0,  // A name that begins with no kind name.
  Eqpx = 1,         // The image engine.
  Abbyy = 2,
  Google = 3,
  Tesseract = 4,
};

struct FieldConfiguration {
  std::wstring fieldName;
  std::wstring configurationName;
  std::wstring templateName;

  bool operator==(const FieldConfiguration&) const = default;
};

// One member per engine key, in the order of the keys.
struct EngineConfiguration {
  std::wstring abbyyBinPath;
  std::wstring abbyyVersion;
  std::wstring abbyyResourcesPath;
  std::wstring eqpxFindTextOpStringFile;
  std::wstring eqpxFindTextOpStringValue;
  std::wstring eqpxRecognizeTextOpStringFile;
  std::wstring eqpxRecognizeTextOpStringValue;
  std::wstring googleBearerToken;
  std::wstring tesseractDataPath;  // Empty when the key is absent.

  bool operator==(const EngineConfiguration&) const = default;
};

struct ConfigurationNameParts {
  std::wstring kindName;
  std::wstring operation;
  std::vector<std::wstring> languages;
};

// Reads fail with the tree's missing-key error, but for the fallback switch and the Tesseract data
// path, which have defaults. Like the tree's own setters, the setters create no key: writing an
// absent one fails with that error (an absent Tesseract data path written empty is left out).
class IOcrConfiguration : public virtual ICloneable {
 public:
  IOcrConfiguration* clone() const override = 0;

  virtual std::wstring getVariantConfigurationName() const = 0;
  virtual void setVariantConfigurationName(const std::wstring& name) = 0;
  // One per entry of the field name list, in its order.
  virtual std::vector<FieldConfiguration> getFieldConfigurations() const = 0;
  // Writes the field's two keys; the field name list stays as it is.
  virtual void setFieldConfiguration(const FieldConfiguration& fieldConfiguration) = 0;
  virtual void setFieldConfigurations(const std::vector<FieldConfiguration>& list) = 0;
  // Those whose configuration name selects `kind`.
  virtual std::vector<FieldConfiguration> getFieldConfigurations(EngineKind kind) const = 0;
  virtual EngineConfiguration getEngineConfiguration() const = 0;
  virtual void setEngineConfiguration(const EngineConfiguration& engineConfiguration) = 0;
  // On unless the key holds something other than "yes" or "Yes".
  virtual bool isFallbackEnabled() const = 0;
  // Throws std::runtime_error("Unsupported field configuration name") for a name of no kind.
  virtual std::map<EngineKind, std::vector<FieldConfiguration>> getFieldConfigurationsByKind()
      const = 0;
};

// The first kind name that begins the name, without regard to case; Unsupported for none.
EngineKind engineKindOf(const std::wstring& name);

// The parts of a name between its "_" separators; adjacent separators give empty parts.
std::vector<std::wstring> splitConfigurationName(const std::wstring& name);

// Throws std::runtime_error("Invalid configuration name: " + name) for a name without "_".
ConfigurationNameParts parseConfigurationName(const std::wstring& name);

// The low eight bits of each character, for names in messages.
std::string narrowed(const std::wstring& text);

}  // namespace tavex::field_harvest::ocr_engine::configuration
