#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/vel/content_analytics/extraction/extraction_fixtures.h"
#include "vel/content_analytics/extraction/card/necc_extraction_engine.h"

namespace {

using namespace extraction_test;
using tavex::vel::content_analytics::extraction::isPotentialCCNumber;
using tavex::vel::content_analytics::extraction::NECCExtractionEngine;

std::vector<std::string> extracted(const std::vector<Word>& words, Document* out = nullptr) {
  Configuration configuration = exampleConfiguration();
  NECCExtractionEngine engine;
  engine.initialize(configuration, L"Card");
  Document document = cardPage(words);
  EXPECT_TRUE(engine.extract(document));
  if (out != nullptr) *out = document;
  return fieldTexts(document);
}

// One line of words of 60 x 30 pixels, 20 apart, at the given top.
std::vector<Word> line(std::vector<std::wstring> tokens, int top, int left = 150) {
  std::vector<Word> words;
  for (auto& token : tokens) {
    words.push_back({token, left, top, 60, 30});
    left += 80;
  }
  return words;
}

std::vector<Word> operator+(std::vector<Word> a, const std::vector<Word>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using Fields = std::vector<std::string>;

TEST(CardEngine, FindsNumbersAndDates) {
  const struct {
    std::vector<Word> words;
    Fields fields;
  } cases[] = {
      {line({L"DEBIT", L"4111", L"1111", L"1111", L"1111"}, 200), {"Number=4111111111111111"}},
      {line({L"4111-1111-1111-1111"}, 200), {"Number=4111-1111-1111-1111"}},
      {line({L"12/25"}, 300), {"Expiry=12/25"}},
      {line({L"12.25"}, 300), {"Expiry=12/25"}},
      {line({L"12125"}, 300), {"Expiry=12/25"}},
      {line({L"13/25"}, 300), {}},
      {line({L"12/55"}, 300), {}},
      {line({L"99-99"}, 300), {"Expiry=99/99"}},
      // Normalised left 80: the outer tenth of the page.
      {line({L"12/25"}, 300, 80), {}},
      {line({L"23456", L"78901", L"23456"}, 200), {"Number=234567890123456"}},
      // The longest candidate wins.
      {line({L"4111", L"1111", L"1111", L"1111"}, 200) + line({L"36123456789012"}, 400),
       {"Number=4111111111111111"}},
      {line({L"VALID", L"12/25", L"THRU", L"01/30"}, 300), {"Expiry=12/25"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extracted(c.words), c.fields) << tavex::jnx::utilities::Io::toUTF8(c.words[0].token);
  }
}

TEST(CardEngine, JoinsAnExpiryDateOfTwoWordsOnlyWithoutASingleOne) {
  Document document;
  EXPECT_EQ(extracted({{L"08", 300, 300, 40, 30}, {L"/26", 345, 300, 50, 30}}, &document),
            Fields{"Expiry=08/26"});
  EXPECT_EQ(document.getFields()[0].getRectangle(), Rectangle(300, 300, 395, 330));
  EXPECT_EQ(
      extracted(
          {{L"08", 300, 300, 40, 30}, {L"/26", 345, 300, 50, 30}, {L"11/29", 300, 400, 80, 30}}),
      Fields{"Expiry=11/29"});
}

TEST(CardEngine, StacksFourGroupsAcrossOtherLines) {
  const auto column = [](std::wstring third) {
    return line({L"4111"}, 100) + line({L"NOTE"}, 150, 700) + line({L"1111"}, 200) +
           line({third}, 300) + line({L"1111"}, 400);
  };
  EXPECT_EQ(extracted(column(L"1111")), Fields{"Number=4111111111111111"});
  EXPECT_EQ(extracted(column(L"CARD")), Fields{});
}

TEST(CardEngine, IssuerTest) {
  const struct {
    const wchar_t* digits;
    bool passes;
  } cases[] = {
      {L"999999999999999", true},   {L"36123456789012", true},   {L"3528123456789012", true},
      {L"3590123456789012", false}, {L"41111111111", false},     {L"4111111111111", true},
      {L"6011123456789012", true},  {L"5019123456789012", true}, {L"5512345678901234", true},
      {L"30912345678901", true},    {L"31012345678901", false},  {L"501234567890", true},
      {L"3712345678901234", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isPotentialCCNumber(c.digits), c.passes) << c.digits;
}

TEST(CardEngine, RefusesOtherTypesAndTooFewLabels) {
  Configuration configuration = exampleConfiguration();
  NECCExtractionEngine engine;
  configuration.setWStringValues(L"Card.FieldNames", std::vector<std::wstring>{L"Number"});
  EXPECT_THROW(engine.initialize(configuration, L"Card"), std::runtime_error);
  configuration.setWStringValue(L"Card.EngineType", L"Foo");
  try {
    engine.initialize(configuration, L"Card");
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "[04052] Extraction type must be NECCExtractionEngine");
  }
  // Without the log, the log's file need not be named.
  Configuration bare = exampleConfiguration(
      "<Section name='Bare'><Parm name='EngineType' type='string' value='NECCExtractionEngine'/>"
      "<Parm name='Debug' type='bool' value='no'/><List name='FieldNames'>"
      "<Param type='string' value='N'/><Param type='string' value='E'/></List></Section>");
  engine.initialize(bare, L"Bare");
  const auto status = engine.getModelStatus();
  EXPECT_EQ(status.modelName, L"Bare");
  EXPECT_TRUE(status.isReady);
  EXPECT_EQ(status.engineType, L"NECCExtractionEngine");
  EXPECT_EQ(status.modelVersion, L"1.0");
}

}  // namespace
