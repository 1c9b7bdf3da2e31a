// The Tesseract engine over a recording bridge: language strings, text clean-up and the choice
// between the readings of a region.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "field_harvest/common/omra_document.h"
#include "field_harvest/common/omra_image.h"
#include "field_harvest/engines/binarizing_tesseract_engine.h"
#include "field_harvest/engines/tesseract_engine.h"
#include "field_harvest/engines/tesseract_text.h"
#include "tests/field_harvest/fixtures.h"

namespace field_harvest_test {
namespace {

using namespace tavex::field_harvest;
using ocr_engine::tvx_tesseract::TesseractEngine;
using testing::ElementsAre;
using testing::Field;

// Drives the Tesseract engine with a recording engine below it, so the language strings, the
// cleaned text and the chosen reading can be checked without real recognition. A test scripts
// answers by language code in the shared record, runs a region or a full page, then looks at the
// returned fields and the recorded calls. The record is built before the engine that is given it,
// and remains reachable after that engine takes ownership of the recorder. SetUp must start the
// image engine and pass the tessdata path before anything is read.
class TesseractEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    startEngine();
    engine.initialize({.tesseractDataPath = kTessdata});
  }

  // Reads one region with the fixed label "F", so a known field answers it when it carries the
  // same label.
  std::vector<OcrField> read(const std::wstring& configurationName,
                             const std::vector<OcrField>& known = {}) {
    const FieldRegion region{L"F", configurationName, L"T", {1, 2, 30, 40}};
    return engine.regionalOcr(view, known, {region})->getFields();
  }

  std::vector<std::wstring> codes() const {
    std::vector<std::wstring> asked;
    for (const auto& call : shared->calls) asked.push_back(call.languages);
    return asked;
  }

  std::shared_ptr<RecordingTesseractEngine::Shared> shared =
      std::make_shared<RecordingTesseractEngine::Shared>();
  TesseractEngine engine{std::make_unique<RecordingTesseractEngine>(shared),
                         std::make_unique<document::OmraDocumentFactory>()};
  QpxImage image = engineImage(cv::Mat(40, 60, CV_8UC1, cv::Scalar(255)));
  image::OmraImage view{&image};
};

TEST_F(TesseractEngineTest, ReadsARegionOncePerLanguageAndKeepsTheSurestReading) {
  struct Case {
    float english, number;
    std::wstring expected;
  };
  // A higher confidence wins: 0.9 beats 0.7, and the digits "12" come out as "21". At 0.8 each the
  // language listed first is kept. A negative number means no reading, and then even a confidence
  // of 0 is enough for the English one.
  for (const Case& test : {Case{0.7f, 0.9f, L"21"}, Case{0.8f, 0.8f, L"e"}, Case{0.0f, -1, L"e"}}) {
    // The record lives through all cases, so old calls would otherwise be counted again.
    shared->calls.clear();
    shared->answers[L"eng"] = {{L"e\n", test.english, {1, 2, 3, 4}}};
    // Clears the answer of the case before, which the third case would otherwise still receive.
    shared->answers[L"ara_number"] = {};
    if (test.number >= 0) shared->answers[L"ara_number"] = {{L"12", test.number, {5, 6, 7, 8}}};
    const auto fields = read(L"Tesseract_Recognize_English,ArabicNumber");
    // A region takes a separate call for each language, in the order of the name, even when the
    // first is already sure.
    EXPECT_THAT(codes(), ElementsAre(L"eng", L"ara_number"));
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].label, L"F");
    EXPECT_EQ(fields[0].value, test.expected) << test.english << " " << test.number;
    EXPECT_EQ(shared->calls[0].region, (OcrRectangle{1, 2, 30, 40}));
  }
}

TEST_F(TesseractEngineTest, NormalisesGreekOnlyUnderAGreekName) {
  // An alpha with breathing and accent, a lambda, a combining circumflex and an invisible
  // left-to-right mark.
  const std::wstring accented = L"\u1F04\u03BB\u0342\u200E";
  // A full page asks for all languages in one call, joined by a plus sign, unlike a region.
  shared->answers[L"eng+grc"] = {{accented, 1, {}}};
  shared->answers[L"eng"] = {{accented, 1, {}}};
  // Under a Greek name the accents and the combining mark go as well, leaving plain alpha and
  // lambda. Under the English name below, just the direction mark is removed.
  EXPECT_THAT(engine.fullPageOcr(view, L"Tesseract_Find_English,Greek")->getElements(),
              ElementsAre(Field(&OcrElement::token, L"\u03B1\u03BB")));
  EXPECT_THAT(engine.fullPageOcr(view, L"Tesseract_Find_English")->getElements(),
              ElementsAre(Field(&OcrElement::token, L"\u1F04\u03BB\u0342")));
  EXPECT_THAT(codes(), ElementsAre(L"eng+grc", L"eng"));
}

TEST_F(TesseractEngineTest, KnownFieldsAnswerTheirRegionsWithoutACall) {
  const OcrField known{L"F", L"kept", {9, 9, 9, 9}, 0.25f};
  // The known field comes back with its own box and its confidence of 0.25, not with the box of
  // the region.
  EXPECT_THAT(read(L"Tesseract_Recognize_English", {known}), ElementsAre(known));
  EXPECT_TRUE(shared->calls.empty());
  // Nothing read and nothing known: no field.
  EXPECT_TRUE(read(L"Tesseract_Recognize_English").empty());
}

TEST_F(TesseractEngineTest, LanguageStrings) {
  using ocr_engine::tvx_tesseract::tesseractLanguages;
  // Codes keep the order of the names in the list.
  EXPECT_EQ(tesseractLanguages(L"Tesseract_Find_Chinese,Japanese,Hungarian"), L"chi_sim+jpn+hun");
  EXPECT_EQ(tesseractLanguages(L"Tesseract_Find_English,French"), L"eng+");
  // The languages are the third part of the name. Without them the result is empty, but a name
  // with no second part is an error.
  EXPECT_EQ(tesseractLanguages(L"Tesseract_Find"), L"");
  EXPECT_THROW(tesseractLanguages(L"Tesseract"), std::runtime_error);
}

TEST(BinarizingTesseractEngineTest, TakesTheFindStringWithoutItsTextSteps) {
  // There is no fixture here to start the image engine that the binarizing wrapper uses.
  startEngine();
  auto shared = std::make_shared<RecordingTesseractEngine::Shared>();
  TesseractEngine engine(
      std::make_unique<ocr_engine::tvx_tesseract::BinarizingInternalTesseractEngine>(
          std::make_unique<RecordingTesseractEngine>(shared)),
      std::make_unique<document::OmraDocumentFactory>());
  engine.initialize(
      {.eqpxFindTextOpStringValue = L"_DeviceType_0_DoFindTextMP__DoNoPageDetection__DoFindTextMP_",
       .tesseractDataPath = L"data"});
  // The wrapper must hand the data path on to the engine inside it.
  EXPECT_EQ(shared->tessdataPath, L"data");
  QpxImage image = engineImage(cv::Mat(40, 60, CV_8UC1, cv::Scalar(255)));
  // Scripted on the inner engine, so one element in the result shows that the page came through
  // the wrapper and reached it.
  shared->answers[L"eng"] = {{L"w", 1, {}}};
  EXPECT_EQ(
      engine.fullPageOcr(image::OmraImage(&image), L"Tesseract_Find_English")->getElements().size(),
      1u);
}

}  // namespace
}  // namespace field_harvest_test
