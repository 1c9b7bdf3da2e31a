// Writes configuration XML, with every name and value escaped, for engines that set up others.
//
//   ConfigurationWriter(L"Regex Validation")
//       .beginSection(L"Engine1")
//       .string(L"EngineType", L"RegexValidationEngine")
//       .flag(L"CanValidate", true)
//       .list(L"InLabels", labels)
//       .build();
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vel/configuration/configuration.h"

namespace tavex::vel::configuration {

class ConfigurationWriter {
 public:
  enum class Layout {
    kOneLine,   // Parameters are tagged "Parm".
    kIndented,  // A line for each element; parameters are tagged "Param".
  };

  // An empty `name` leaves the document element without one.
  explicit ConfigurationWriter(const std::wstring& name = {}, Layout layout = Layout::kOneLine);

  ConfigurationWriter& beginSection(const std::wstring& name);
  ConfigurationWriter& endSection();

  // `type` is "string", "bool", "int" or "float".
  ConfigurationWriter& parameter(const std::wstring& name, const std::wstring& type,
                                 const std::wstring& value);
  ConfigurationWriter& string(const std::wstring& name, const std::wstring& value);
  ConfigurationWriter& flag(const std::wstring& name, bool value);
  ConfigurationWriter& integer(const std::wstring& name, int value);
  ConfigurationWriter& list(const std::wstring& name, const std::vector<std::wstring>& values,
                            const std::wstring& type = L"string");

  // The whole text, with any open sections closed.
  std::wstring text() const;
  // A configuration loaded from that text.
  Configuration build() const;

 private:
  void line(std::wstring_view markup);
  void open(std::wstring_view tag, const std::wstring& name);
  void close();

  Layout m_layout;
  std::wstring m_text;
  std::vector<std::wstring_view> m_openTags;
};

}  // namespace tavex::vel::configuration
