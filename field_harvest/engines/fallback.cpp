/*
 * Rewrites a copy of an OCR configuration so that names whose engine is unavailable point to
 * another engine where possible. The converter asks the availability object about the variant
 * first and then about each field, and hands unavailable names to NameConverter, which splits
 * names into parts and compares their languages with those an engine offers. The configuration
 * handed in is read throughout and only the copy is written, so a field is judged against the
 * variant as it was before conversion.
 */
#include "field_harvest/engines/fallback.h"

#include <algorithm>
#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/split.hpp>
#include <stdexcept>

#include "field_harvest/common/engine_lock.h"
#include "field_harvest/common/log_settings.h"
#include "field_harvest/common/names.h"

namespace tavex::field_harvest::ocr_engine::fallback {
namespace {

using configuration::EngineKind;
using configuration::engineKindOf;
using configuration::IOcrConfiguration;
using configuration::splitConfigurationName;

void log(const std::wstring& line) {
  logLazily([&] { return line; });
}

std::wstring joinedName(EngineKind kind, std::wstring_view operation) {
  return names::kindName(kind) + std::wstring(names::kSeparator) + std::wstring(operation);
}

// Every item of the ","-separated list is a language of the kind; an empty text is one empty item.
bool supportsLanguages(const std::wstring& languages, EngineKind kind) {
  std::vector<std::wstring> items;
  boost::algorithm::split(items, languages, [](wchar_t c) { return c == L','; });
  const auto offered = names::supportedLanguages(kind);
  // One language that is not offered refuses the whole list; the comparison is exact, case
  // included.
  return std::ranges::all_of(items, [&](const std::wstring& item) {
    return std::ranges::find(offered, item) != offered.end();
  });
}

std::wstring findToRecognize(std::wstring name) {
  // A name without the find operation comes back unchanged.
  boost::algorithm::replace_first(name, names::kFindOperation, names::kRecognizeOperation);
  return name;
}

// The rules of one conversion, which all read the configuration as it was handed in.
class NameConverter {
 public:
  NameConverter(const IOcrConfiguration& configuration, const IOcrEngineAvailability& availability)
      : m_configuration(configuration),
        m_availability(availability),
        m_variant(configuration.getVariantConfigurationName()) {}

  std::wstring convert(const std::wstring& name) const {
    // Only names of the Google kind have a choice of engines; others go straight to the EQPX
    // rules. The choice is tried in the order EQPX, Tesseract, ABBYY.
    if (engineKindOf(name) != configuration::Google) return toEqpx(name);
    if (canConvertTo(name, configuration::Eqpx)) {
      log(L"Convert to EQPX");
      return toEqpx(name);
    }
    if (canConvertTo(name, configuration::Tesseract)) {
      log(L"Convert to Tesseract");
      return deduced(name, configuration::Tesseract);
    }
    if (canConvertTo(name, configuration::Abbyy)) {
      log(L"Convert to Abbyy");
      const std::wstring converted = deduced(name, configuration::Abbyy);
      // A name that deduced leaves unchanged still gets the EQPX rules here, whereas the Tesseract
      // branch returns it as it is.
      return converted == name ? toEqpx(name) : converted;
    }
    log(L"No viable engine found, convert to EQPX");
    return toEqpx(name);
  }

 private:
  bool canConvertTo(const std::wstring& name, EngineKind kind) const {
    if (!m_availability.isAvailable(kind, m_configuration, true)) {
      log(L"Cannot convert to " + names::kindName(kind) + L" - engine not available");
      return false;
    }
    const std::vector<std::wstring> parts = splitConfigurationName(name);
    // Google_Recognize_German is judged by German. Google_Recognize has no languages of its own,
    // so those of the variant decide; a name of a single part is refused.
    if (parts.size() >= 3) return supportsLanguages(parts[2], kind);
    if (parts.size() < 2) return false;
    const std::vector<std::wstring> variantParts = splitConfigurationName(m_variant);
    return variantParts.size() >= 3 && supportsLanguages(variantParts[2], kind);
  }

  // The variant becomes a find name whatever its languages. Another name becomes a recognise name
  // unless it lists a language EQPX does not offer; then it stays. The new name carries no
  // languages.
  std::wstring toEqpx(const std::wstring& name) const {
    if (name == m_variant) return joinedName(configuration::Eqpx, names::kFindOperation);
    const std::vector<std::wstring> parts = splitConfigurationName(name);
    if (parts.size() < 3 || supportsLanguages(parts[2], configuration::Eqpx)) {
      return joinedName(configuration::Eqpx, names::kRecognizeOperation);
    }
    return name;
  }

  // A name without languages cannot take another kind's; it stays, as any failure does.
  std::wstring toKind(const std::wstring& name, EngineKind kind) const {
    const std::vector<std::wstring> parts = splitConfigurationName(name);
    if (parts.size() >= 3 && supportsLanguages(parts[2], kind)) {
      // The operation and the languages are kept and only the kind changes; parts after the third
      // are dropped.
      return joinedName(kind, parts[1]) + std::wstring(names::kSeparator) + parts[2];
    }
    log(L"Tavex Nitide configuration cannot be converted to " + names::kindName(kind));
    return name;
  }

  // The variant converts by itself, but a field's name is derived from the variant: it takes the
  // variant's languages and operation, with find turned into recognise, not those of the field.
  // From an EQPX or unsupported variant nothing can be derived, and the field's name stays.
  std::wstring deduced(const std::wstring& name, EngineKind kind) const {
    if (name == m_variant) return toKind(name, kind);
    switch (engineKindOf(m_variant)) {
      case configuration::Eqpx:
        log(L"Cannot deduce Tavex Nitide fallback field configuration from EQPX variant "
            L"configuration");
        return name;
      case configuration::Google:
        return findToRecognize(toKind(m_variant, kind));
      case configuration::Abbyy:
      case configuration::Tesseract:
        // The variant already names an engine other than Google, so its own kind is used and
        // `kind` is not looked at.
        return findToRecognize(m_variant);
      default:
        log(L"Cannot deduce Tavex Nitide fallback field configuration from unsupported variant "
            L"configuration");
        return name;
    }
  }

  // Both are references, so a converter must not outlive the arguments of its constructor.
  const IOcrConfiguration& m_configuration;
  const IOcrEngineAvailability& m_availability;
  const std::wstring m_variant;
};

}  // namespace

bool OcrEngineAvailability::isAvailable(EngineKind kind, const IOcrConfiguration& configuration,
                                        bool allowTesseract) const {
  const configuration::EngineConfiguration engines = configuration.getEngineConfiguration();
  switch (kind) {
    case configuration::Eqpx:
      return true;
    case configuration::Tesseract:
      // Making a trial copy of the factory is part of the test; the check that a factory is set
      // has to stand before the dereference.
      return allowTesseract && !engines.tesseractDataPath.empty() && tesseractEngineFactory &&
             cloned(*tesseractEngineFactory) != nullptr;
    default:
      return false;
  }
}

std::unique_ptr<IOcrConfiguration> FallbackConfigurationConverter::convert(
    const IOcrConfiguration& configuration, bool allowTesseract) const {
  std::unique_ptr<IOcrConfiguration> result = cloned(configuration);
  const bool fallbackEnabled = configuration.isFallbackEnabled();
  const std::wstring variant = configuration.getVariantConfigurationName();
  const NameConverter converter(configuration, *m_availability);
  if (!m_availability->isAvailable(engineKindOf(variant), configuration, allowTesseract)) {
    if (!fallbackEnabled) {
      throw std::runtime_error("Fallback is disabled and the engine is not available for: " +
                               configuration::narrowed(variant));
    }
    const std::wstring converted = converter.convert(variant);
    log(converted != variant ? L"Converted config " + variant + L" to " + converted
                             : L"Failed to convert variant configuration: " + variant);
    result->setVariantConfigurationName(converted);
  }
  for (configuration::FieldConfiguration field : configuration.getFieldConfigurations()) {
    // Passing true lets a field keep Tesseract even where `allowTesseract` bars it for the
    // variant.
    if (m_availability->isAvailable(engineKindOf(field.configurationName), configuration, true)) {
      continue;
    }
    const std::wstring converted = converter.convert(field.configurationName);
    log(converted == field.configurationName
            ? L"Failed to convert " + field.fieldName + L" configuration: " + converted
            : L"Converted config " + field.configurationName + L" to " + converted);
    field.configurationName = converted;
    result->setFieldConfiguration(field);
  }
  return result;
}

}  // namespace tavex::field_harvest::ocr_engine::fallback
