// Small documents of recognised words and configurations for the extraction engines' tests.
#pragma once

#include <string>
#include <vector>

#include "jnx/utilities/io.h"
#include "vel/configuration/configuration.h"
#include "vel/document/document.h"

namespace extraction_test {

using tavex::vel::configuration::Configuration;
using tavex::vel::document::Document;
using tavex::vel::document::Rectangle;

struct Word {
  std::wstring token;
  int left, top, width, height;
};

// A page of 1000 x 630 pixels holding the words.
inline Document cardPage(const std::vector<Word>& words, int width = 1000, int height = 630) {
  Document document;
  document.addPage(0, width, height);
  for (const Word& word : words) {
    document.addElement(
        0, Rectangle(word.left, word.top, word.left + word.width, word.top + word.height),
        word.token);
  }
  return document;
}

// "label=value" of each field, in order.
inline std::vector<std::string> fieldTexts(const Document& document) {
  std::vector<std::string> texts;
  for (const auto& field : document.getFields()) {
    texts.push_back(tavex::jnx::utilities::Io::toUTF8(field.getLabel() + L"=" + field.getValue()));
  }
  return texts;
}

// The shipped example, with further sections in XML.
inline Configuration exampleConfiguration(const std::string& sections = "") {
  std::string text =
      tavex::jnx::utilities::Io::readWholeTextFile(SOURCE_ROOT "/examples/config/extraction.xml");
  text.insert(text.rfind("</Configuration>"), sections);
  Configuration configuration;
  configuration.loadFromString(tavex::jnx::utilities::Io::fromUTF8(text));
  return configuration;
}

}  // namespace extraction_test
