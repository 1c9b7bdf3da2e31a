// Small documents and a failure probe for the tests of the document model.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "vel/document/document.h"

namespace tavex::vel::document {

inline void PrintTo(const Rectangle& rectangle, std::ostream* out) { *out << rectangle.toString(); }

inline constexpr Rectangle kBox(10, 20, 110, 40);

struct Word {
  Rectangle box;
  std::wstring token = L"word";
  int page = 0;
};

// Pages of 1000 by 1000 pixels, on which pixels and normalised units agree.
inline Document documentOf(const std::vector<Word>& words, int pages = 1) {
  Document document;
  for (int page = 0; page < pages; ++page) document.addPage(page, 1000, 1000);
  for (const Word& word : words) document.addElement(word.page, word.box, word.token);
  return document;
}

// "label=value" for each field, in list order.
inline std::vector<std::wstring> fieldTexts(const Document& document) {
  std::vector<std::wstring> texts;
  for (const Field& field : document.getFields()) {
    texts.push_back(field.getLabel() + L'=' + field.getValue());
  }
  return texts;
}

// The text of the std::runtime_error that `action` throws.
std::string failureOf(const auto& action) {
  try {
    action();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no failure";
}

#define EXPECT_FAILS_WITH(prefix, ...) \
  EXPECT_THAT(failureOf([&] { __VA_ARGS__; }), ::testing::StartsWith(prefix))

}  // namespace tavex::vel::document
