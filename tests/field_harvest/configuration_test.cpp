// Names, configuration names and the typed configuration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "field_harvest/common/names.h"
#include "field_harvest/common/omra_image.h"
#include "field_harvest/engines/ocr_configuration.h"
#include "field_harvest/engines/omra_ocr_configuration.h"
#include "field_harvest/recognition/sync_text_recognizer.h"
#include "jnx/utilities/io.h"
#include "tests/field_harvest/fixtures.h"

namespace field_harvest_test {
namespace {

using namespace tavex::field_harvest;
using namespace ocr_engine::configuration;
using testing::ElementsAre;

TEST(NamesTest, OffersLanguagesPerKind) {
  EXPECT_EQ(std::size(names::kLanguages), 207u);
  const size_t counts[] = {0, 8, 19, 18, 8, 0};
  for (int kind = 0; kind <= 5; ++kind) {
    const auto languages = names::supportedLanguages(kind);
    EXPECT_EQ(languages.size(), counts[kind]) << kind;
    if (!languages.empty()) {
      EXPECT_EQ(languages[0], L"English") << kind;
    }
  }
  EXPECT_TRUE(names::supportedLanguages(-1).empty());
  const auto google = names::supportedLanguages(3);
  EXPECT_EQ(std::ranges::count(google, names::kPortugueseBrazilian), 0);
  EXPECT_EQ(names::kindName(0), L"");
}

TEST(ConfigurationNameTest, KindsAndParts) {
  const std::pair<const wchar_t*, EngineKind> kinds[] = {
      {L"tesseract", Tesseract}, {L"TESSERACT_Find", Tesseract}, {L"Tess", Unsupported},
      {L"", Unsupported},        {L"Googleplex", Google},        {L"eqpx_Find", Eqpx},
  };
  for (const auto& [name, kind] : kinds) EXPECT_EQ(engineKindOf(name), kind) << name;

  const ConfigurationNameParts parts = parseConfigurationName(L"Abbyy_Recognize_German,English");
  EXPECT_EQ(parts.kindName, L"Abbyy");
  EXPECT_EQ(parts.operation, L"Recognize");
  EXPECT_THAT(parts.languages, ElementsAre(L"German", L"English"));
  EXPECT_TRUE(parseConfigurationName(L"EQPX_Find").languages.empty());
  const ConfigurationNameParts odd = parseConfigurationName(L"A__B");
  EXPECT_EQ(odd.operation, L"");
  EXPECT_THAT(odd.languages, ElementsAre(L"B"));
  try {
    parseConfigurationName(L"EQPX\u0130");
    FAIL() << "parsed";
  } catch (const std::runtime_error& failure) {
    EXPECT_EQ(std::string(failure.what()), "Invalid configuration name: EQPX\x30");
  }
}

TEST(OmraOcrConfigurationTest, TheSampleFindsAPagesWords) {
  startEngine();
  tavex::vel::configuration::Configuration tree;
  tree.load(
      tavex::jnx::utilities::Io::fromUTF8(SOURCE_ROOT "/examples/config/text_recognition.xml"));
  auto configuration = std::make_unique<OmraOcrConfiguration>(tree);
  EXPECT_TRUE(configuration->isFallbackEnabled());
  EXPECT_EQ(configuration->getEngineConfiguration().tesseractDataPath, L"tessdata");
  const auto byKind = configuration->getFieldConfigurationsByKind();
  EXPECT_EQ(byKind.at(Eqpx)[0].fieldName, L"Total");
  EXPECT_EQ(byKind.at(Tesseract)[0].templateName, L"Invoice");

  recognition::SyncTextRecognizer recognizer;
  recognizer.initialize(std::move(configuration));
  QpxImage image = engineImage(renderTextLine("INVOICE 12345").pixels);
  const auto found = recognizer.findText(image::OmraImage(&image));
  EXPECT_THAT(found->getElements(0), ElementsAre(testing::Field(&OcrElement::token, L"INVOICE"),
                                                 testing::Field(&OcrElement::token, L"12345")));
}

TEST(OmraOcrConfigurationTest, ReadsAndWritesItsOwnCopy) {
  const OmraOcrConfiguration configuration(configurationTree(
      {.fields = {{L"A", L"Tesseract_Recognize_English"}, {L"B", L"EQPX_Recognize"}}}));
  EXPECT_TRUE(configuration.isFallbackEnabled());
  const auto byKind = configuration.getFieldConfigurationsByKind();
  ASSERT_EQ(byKind.size(), 2u);
  EXPECT_EQ(byKind.begin()->first, Eqpx);
  EXPECT_EQ(byKind.rbegin()->second[0].fieldName, L"A");

  const std::unique_ptr<IOcrConfiguration> copy =
      cloned(static_cast<const IOcrConfiguration&>(configuration));
  copy->setVariantConfigurationName(L"Tesseract_Find_English");
  EXPECT_EQ(configuration.getVariantConfigurationName(), L"EQPX_Find");
  copy->setFieldConfiguration({L"A", L"EQPX_Recognize", L"T2"});
  EXPECT_EQ(copy->getFieldConfigurations(Eqpx).size(), 2u);
  EXPECT_EQ(copy->getFieldConfigurations()[0].templateName, L"T2");

  for (const auto& [text, enabled] : std::vector<std::pair<const wchar_t*, bool>>{
           {L"no", false}, {L"true", false}, {L"1", false}, {L"yes", true}, {L"Yes", true}}) {
    EXPECT_EQ(OmraOcrConfiguration(configurationTree({.fallback = text})).isFallbackEnabled(),
              enabled)
        << text;
  }
  EXPECT_THROW(OmraOcrConfiguration(configurationTree({.fields = {{L"C", L"Other"}}}))
                   .getFieldConfigurationsByKind(),
               std::runtime_error);
}

TEST(OmraOcrConfigurationTest, TheTesseractDataPathMayBeAbsent) {
  std::wstring xml = configurationXml({});
  const size_t at = xml.find(L"<Section name=\"TesseractConfiguration\">");
  xml.erase(at, xml.find(L"</Section></Section>", at) + 20 - at);
  tavex::vel::configuration::Configuration tree;
  tree.loadFromString(xml);
  OmraOcrConfiguration configuration(tree);
  EngineConfiguration engines = configuration.getEngineConfiguration();
  EXPECT_EQ(engines.tesseractDataPath, L"");
  engines.eqpxFindTextOpStringValue = L"_X_";
  configuration.setEngineConfiguration(engines);
  EXPECT_EQ(configuration.getEngineConfiguration(), engines);
}

}  // namespace
}  // namespace field_harvest_test
