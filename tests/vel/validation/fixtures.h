// Sections and documents, written in UTF-8, for the tests of the validation engines.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "jnx/utilities/io.h"
#include "vel/configuration/configuration_writer.h"
#include "vel/validation/validation_engine.h"

namespace tavex::vel::validation {

using jnx::utilities::Io;
using Texts = std::vector<std::string>;

// The value of a key: a text, or in braces a list.
struct Setting {
  Setting(const char* text) : items{text} {}
  Setting(const std::string& text) : items{text} {}
  Setting(Texts list) : items(std::move(list)), isList(true) {}
  Setting(std::initializer_list<std::string> list) : Setting(Texts(list)) {}

  Texts items;
  bool isList = false;
};
using Keys = std::map<std::string, Setting>;

// `keys`, and those of `defaults` that it lacks.
inline Keys over(Keys defaults, Keys keys) {
  keys.merge(defaults);
  return keys;
}

// Unless it says otherwise, each section checks the label "A" in place and may report valid.
inline Configuration configurationOf(const std::map<std::string, Keys>& sections) {
  const Keys common = {
      {"InLabels", {"A"}}, {"OutLabels", {"A"}}, {"CanValidate", "yes"}, {"Debug", "no"}};
  configuration::ConfigurationWriter writer;
  for (const auto& [name, keys] : sections) {
    writer.beginSection(Io::fromUTF8(name));
    for (const auto& [key, setting] : over(common, keys)) {
      std::vector<std::wstring> items;
      for (const std::string& item : setting.items) items.push_back(Io::fromUTF8(item));
      if (setting.isList) writer.list(Io::fromUTF8(key), items);
      if (!setting.isList) writer.string(Io::fromUTF8(key), items.front());
    }
    writer.endSection();
  }
  return writer.build();
}

// From "label=value" or "label=value@confidence"; the confidence is 0.5 unless given. The left
// edge of each field's rectangle is its position.
inline Document documentOf(const Texts& fields) {
  Document document;
  document.addPage(0, 1000, 1000);
  for (int left = 0; const std::string& field : fields) {
    const size_t equals = field.find('='), at = field.find('@');
    document.addField(0, {left++, 0, 900, 20}, Io::fromUTF8(field.substr(0, equals)),
                      Io::fromUTF8(field.substr(equals + 1, at - equals - 1)),
                      at == std::string::npos ? 0.5f : std::stof(field.substr(at + 1)));
  }
  return document;
}

// The same form back.
inline Texts fieldsOf(const Document& document) {
  Texts fields;
  for (const Field& field : document.getFields()) {
    const float confidence = field.getConfidence();
    fields.push_back(Io::toUTF8(field.getLabel() + L"=" + field.getValue()) +
                     (confidence == 0.5f ? "" : Io::format(confidence, "@%g")));
  }
  return fields;
}

inline constexpr bool kValid = true;
inline constexpr bool kInvalid = false;

struct Case {
  Keys keys;
  Texts before;
  Texts after;
  bool isValid;
  bool consistencyCheck = false;
};

// Runs a new engine for each case, whose keys override `defaults`.
template <typename Engine>
void expectRuns(const Keys& defaults, const std::vector<Case>& cases) {
  for (const Case& run : cases) {
    SCOPED_TRACE(testing::PrintToString(run.before));
    Engine engine;
    engine.initialize(configurationOf({{"S", over(defaults, run.keys)}}), L"S");
    Document document = documentOf(run.before);
    engine.validate(document, run.consistencyCheck);
    EXPECT_EQ(fieldsOf(document), run.after);
    EXPECT_EQ(engine.getIsValid(), run.isValid);
  }
}

inline auto FailsWith(const std::string& text) {
  return testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(text));
}

// Each of the keys, over `defaults`, makes `initialize` throw the text beside it.
template <typename Engine>
void expectRefusals(const Keys& defaults, const std::vector<std::pair<Keys, std::string>>& cases) {
  for (const auto& [keys, message] : cases) {
    const Configuration configuration = configurationOf({{"S", over(defaults, keys)}});
    EXPECT_THAT([&] { Engine().initialize(configuration, L"S"); }, FailsWith(message));
  }
}

}  // namespace tavex::vel::validation
