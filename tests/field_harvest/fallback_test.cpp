// The fallback rules, over a configuration tree and the process's Tesseract factory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "field_harvest/engines/fallback.h"
#include "field_harvest/engines/omra_ocr_configuration.h"
#include "tests/field_harvest/fixtures.h"

namespace field_harvest_test {
namespace {

using namespace tavex::field_harvest::ocr_engine;
using configuration::OmraOcrConfiguration;
using testing::ElementsAre;
using testing::IsSupersetOf;

struct Converted {
  std::wstring variant;
  std::wstring field;
};

Converted convert(const std::wstring& variant, const std::wstring& field) {
  const OmraOcrConfiguration source(
      configurationTree({.variant = variant, .fields = {{L"F", field}}}));
  const fallback::FallbackConfigurationConverter converter(
      std::make_unique<fallback::OcrEngineAvailability>());
  const auto result = converter.convert(source, true);
  return {result->getVariantConfigurationName(),
          result->getFieldConfigurations()[0].configurationName};
}

TEST(FallbackTest, ConvertsNamesByTheEnginesAtHand) {
  struct Case {
    bool bridge;
    std::wstring variant, field, expectedVariant, expectedField;
  };
  const Case cases[] = {
      {true, L"Google_Find_Russian", L"EQPX_Recognize", L"Tesseract_Find_Russian",
       L"EQPX_Recognize"},
      {false, L"Google_Find_Russian", L"EQPX_Recognize", L"EQPX_Find", L"EQPX_Recognize"},
      {true, L"Google_Find_English", L"EQPX_Recognize", L"EQPX_Find", L"EQPX_Recognize"},
      {false, L"Tesseract_Find_Russian", L"Tesseract_Recognize_English", L"EQPX_Find",
       L"EQPX_Recognize"},
      {true, L"Tesseract_Find_Russian", L"Google_Recognize_Russian", L"Tesseract_Find_Russian",
       L"Tesseract_Recognize_Russian"},
      {true, L"EQPX_Find", L"Google_Recognize_Russian", L"EQPX_Find", L"Google_Recognize_Russian"},
      {true, L"EQPX_Find", L"Google_Recognize_English", L"EQPX_Find", L"EQPX_Recognize"},
      {true, L"Google_Find_German", L"Google_Recognize", L"EQPX_Find", L"EQPX_Recognize"},
      {true, L"Google_Find", L"Google_Recognize_Russian", L"EQPX_Find", L"Google_Recognize"},
      {false, L"Google_Find", L"Google_Recognize_Russian", L"EQPX_Find",
       L"Google_Recognize_Russian"},
      {true, L"EQPX_Find", L"Abbyy_Recognize_Arabic", L"EQPX_Find", L"Abbyy_Recognize_Arabic"},
      {true, L"Abbyy_Find_German", L"EQPX_Recognize", L"EQPX_Find", L"EQPX_Recognize"},
  };
  for (const Case& test : cases) {
    std::optional<RecordingBridge> bridge;
    if (test.bridge) bridge.emplace();
    const Converted converted = convert(test.variant, test.field);
    EXPECT_EQ(converted.variant, test.expectedVariant) << test.variant << " " << test.field;
    EXPECT_EQ(converted.field, test.expectedField) << test.variant << " " << test.field;
  }
}

TEST(FallbackTest, LogsWhyANameFellBack) {
  const CapturedLog log;
  convert(L"Google_Find_Russian", L"EQPX_Recognize");
  EXPECT_THAT(log.lines(), ElementsAre(L"Cannot convert to Tesseract - engine not available",
                                       L"Cannot convert to Abbyy - engine not available",
                                       L"No viable engine found, convert to EQPX",
                                       L"Converted config Google_Find_Russian to EQPX_Find"));
  const RecordingBridge bridge;
  const CapturedLog fieldLog;
  convert(L"Google_Find", L"Google_Recognize_Russian");
  EXPECT_THAT(fieldLog.lines(),
              IsSupersetOf({L"Convert to Tesseract",
                            L"Tavex Nitide configuration cannot be converted to Tesseract",
                            L"Converted config Google_Recognize_Russian to Google_Recognize"}));
}

TEST(FallbackTest, AVariantWithoutEngineAndFallbackFails) {
  const OmraOcrConfiguration source(
      configurationTree({.variant = L"Abbyy_Find_German", .fallback = L"no"}));
  const fallback::FallbackConfigurationConverter converter(
      std::make_unique<fallback::OcrEngineAvailability>());
  try {
    converter.convert(source, true);
    FAIL() << "converted";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(),
                 "Fallback is disabled and the engine is not available for: Abbyy_Find_German");
  }
}

TEST(FallbackTest, TesseractNeedsTheBridgeADataPathAndPermission) {
  const fallback::OcrEngineAvailability availability;
  const OmraOcrConfiguration withPath(configurationTree({}));
  const OmraOcrConfiguration withoutPath(configurationTree({.tessdata = L""}));
  EXPECT_FALSE(availability.isAvailable(configuration::Tesseract, withPath, true));
  const RecordingBridge bridge;
  EXPECT_TRUE(availability.isAvailable(configuration::Tesseract, withPath, true));
  EXPECT_FALSE(availability.isAvailable(configuration::Tesseract, withPath, false));
  EXPECT_FALSE(availability.isAvailable(configuration::Tesseract, withoutPath, true));
  EXPECT_TRUE(availability.isAvailable(configuration::Eqpx, withoutPath, false));
  EXPECT_FALSE(availability.isAvailable(configuration::Abbyy, withPath, true));
  EXPECT_FALSE(availability.isAvailable(configuration::Google, withPath, true));
}

}  // namespace
}  // namespace field_harvest_test
