/*
 * Takes configuration names apart at their underscores and finds the engine kind a name begins
 * with. Kind and parts are worked out separately, so splitting or parsing a name does not check
 * that its kind is known.
 */
#include "field_harvest/engines/ocr_configuration.h"

#include <boost/algorithm/string/split.hpp>
#include <cwctype>
#include <locale>
#include <stdexcept>

#include "field_harvest/common/names.h"

namespace tavex::field_harvest::ocr_engine::configuration {
namespace {

// The order must follow EngineKind from Eqpx to Tesseract, as engineKindOf takes kind 1 from index
// 0 and kind 4 from index 3.
constexpr std::wstring_view kKindsInTestOrder[] = {
    names::kEqpxKindName, names::kAbbyyKindName, names::kGoogleKindName, names::kTesseractKindName};

std::wstring lowered(std::wstring_view text) {
  const std::locale locale;
  std::wstring lower(text);
  for (wchar_t& character : lower) character = std::tolower(character, locale);
  return lower;
}

}  // namespace

EngineKind engineKindOf(const std::wstring& name) {
  const std::wstring lowerName = lowered(name);
  for (int kind = Eqpx; kind <= Tesseract; ++kind) {
    // Just the beginning counts: no underscore has to follow the kind name.
    if (lowerName.starts_with(lowered(kKindsInTestOrder[kind - 1]))) {
      return static_cast<EngineKind>(kind);
    }
  }
  return Unsupported;
}

std::vector<std::wstring> splitConfigurationName(const std::wstring& name) {
  std::vector<std::wstring> parts;
  boost::algorithm::split(parts, name, [](wchar_t c) { return c == L'_'; });
  return parts;
}

ConfigurationNameParts parseConfigurationName(const std::wstring& name) {
  const std::vector<std::wstring> parts = splitConfigurationName(name);
  if (parts.size() < 2) throw std::runtime_error("Invalid configuration name: " + narrowed(name));
  ConfigurationNameParts parsed{.kindName = parts[0], .operation = parts[1]};
  // Google_Find gives no languages, Google_Find_ gives one empty language; parts after the third
  // are ignored.
  if (parts.size() >= 3) {
    boost::algorithm::split(parsed.languages, parts[2], [](wchar_t c) { return c == L','; });
  }
  return parsed;
}

std::string narrowed(const std::wstring& text) {
  std::string bytes;
  bytes.reserve(text.size());
  // Characters above eight bits lose their upper part: U+00C4 stays C4, but U+20AC becomes AC.
  for (wchar_t character : text) bytes.push_back(static_cast<char>(character & 0xFF));
  return bytes;
}

}  // namespace tavex::field_harvest::ocr_engine::configuration
