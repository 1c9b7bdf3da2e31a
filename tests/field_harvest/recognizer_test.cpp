// The recogniser's passes, over a scripted image engine and Tesseract through a recording bridge.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "field_harvest/common/engine_lock.h"
#include "field_harvest/common/omra_document.h"
#include "field_harvest/common/omra_image.h"
#include "field_harvest/engines/omra_ocr_configuration.h"
#include "field_harvest/recognition/field_texts.h"
#include "field_harvest/recognition/sync_text_recognizer.h"
#include "tests/field_harvest/fixtures.h"

namespace field_harvest_test {
namespace {

using namespace tavex::field_harvest;
using namespace ocr_engine::configuration;
using recognition::SyncTextRecognizer;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;

// What the scripted image engine saw, and what it answers.
struct ImageEngineScript {
  // Counts engines made by the factory; a clone does not raise it.
  int created = 0;
  std::vector<EngineConfiguration> initialized;
  std::vector<std::vector<OcrField>> knownFields;
  // One entry for each regionalOcr call, so regions[0] holds what the first call was asked to
  // read. knownFields runs in step with it.
  std::vector<std::vector<FieldRegion>> regions;
  std::vector<OcrField> answer;
  // Makes fullPageOcr throw; regionalOcr does not look at it.
  bool fail = false;
};

// Writes what it is given into the script it points to. The pointer is not owned, so the script
// must outlive the engine, and a clone reports to the same script.
class ScriptedImageEngine : public ocr_engine::IOcrEngine {
 public:
  explicit ScriptedImageEngine(ImageEngineScript& script) : m_script(&script) {}
  ScriptedImageEngine* clone() const override { return new ScriptedImageEngine(*this); }
  void initialize(const EngineConfiguration& settings) override {
    // Recorded before any failure can be scripted, so the list also holds the settings of a pass
    // that then throws.
    m_script->initialized.push_back(settings);
  }
  std::unique_ptr<document::IDocument> fullPageOcr(const image::IImage& image,
                                                   const std::wstring&) override {
    if (m_script->fail) throw std::runtime_error("engine failed");
    return page(image);
  }
  std::unique_ptr<document::IDocument> regionalOcr(
      const image::IImage& image, const std::vector<OcrField>& known,
      const std::vector<FieldRegion>& regions) override {
    m_script->knownFields.push_back(known);
    m_script->regions.push_back(regions);
    auto result = page(image);
    // The whole scripted answer is returned whatever regions were asked for, on index 0, the one
    // page that the result has.
    for (const OcrField& field : m_script->answer) result->addField(field, 0);
    return result;
  }

 private:
  static std::unique_ptr<document::IDocument> page(const image::IImage& image) {
    auto result = std::make_unique<document::OmraDocument>();
    result->addPage({image.getWidth(), image.getHeight()});
    return result;
  }
  ImageEngineScript* m_script;
};

// The image engine scripted; Tesseract as the front end builds it, over the installed bridge.
class ScriptedFactory : public ocr_engine::IOcrEngineFactory {
 public:
  explicit ScriptedFactory(ImageEngineScript& script) : m_script(&script) {}
  ScriptedFactory* clone() const override { return new ScriptedFactory(*this); }
  std::unique_ptr<ocr_engine::IOcrEngine> create(const std::wstring& name) const override {
    return create(engineKindOf(name));
  }
  std::unique_ptr<ocr_engine::IOcrEngine> create(EngineKind kind) const override {
    // Other kinds go to the real factory, so the Tesseract tests run the production engine and
    // replace just the bridge below it.
    if (kind != Eqpx) return ocr_engine::OcrEngineFactory().create(kind);
    ++m_script->created;
    return std::make_unique<ScriptedImageEngine>(*m_script);
  }

 private:
  ImageEngineScript* m_script;
};

// Member order matters: the bridge and the script are built before the recognizer and destroyed
// after it, as its factory keeps a pointer to the script. In the same way the view points to the
// image declared above it.
class RecognizerTest : public testing::Test {
 protected:
  void initialize(const ConfigurationSpec& spec) {
    recognizer.initialize(std::make_unique<OmraOcrConfiguration>(configurationTree(spec)));
  }
  // The language string of each call that reached the bridge, in call order. An empty list means
  // that Tesseract was not asked.
  std::vector<std::wstring> tesseractCodes() {
    std::vector<std::wstring> codes;
    for (const auto& call : bridge.record().calls) codes.push_back(call.languages);
    return codes;
  }

  RecordingBridge bridge;
  ImageEngineScript script;
  SyncTextRecognizer recognizer{std::make_unique<ScriptedFactory>(script),
                                std::make_unique<ocr_engine::fallback::OcrEngineAvailability>()};
  // cv::Mat takes rows first, so this is 80 wide and 50 high, the PageSize{80, 50} expected below.
  QpxImage image = engineImage(cv::Mat(50, 80, CV_8UC1, cv::Scalar(255)));
  image::OmraImage view{&image};
};

TEST_F(RecognizerTest, MakesEachEngineOnceAndReinitialisesItForANewConfiguration) {
  // Finding text before any configuration is set is an error.
  EXPECT_THROW(recognizer.findText(view), std::runtime_error);
  initialize({.findValue = L"first"});
  recognizer.findText(view);
  recognizer.findText(view);
  initialize({.findValue = L"second"});
  recognizer.findText(view);
  // Three searches under two configurations: one engine is made, and it is initialised when the
  // configuration changes, not at the repeated search under "first".
  EXPECT_EQ(script.created, 1);
  // Stops the test here if the count is wrong, since the next line indexes the list.
  ASSERT_EQ(script.initialized.size(), 2u);
  EXPECT_EQ(script.initialized[1].eqpxFindTextOpStringValue, L"second");

  // A variant that maps to no engine is accepted by initialize and refused at the search, with its
  // name in the message.
  initialize({.variant = L"Other_Find"});
  try {
    recognizer.findText(view);
    FAIL() << "found";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "No OCR engine for configuration: Other_Find");
  }
}

TEST_F(RecognizerTest, AllTextRunsWithItsOwnStringAndRestoresTheOther) {
  initialize({.findValue = L"mine"});
  recognizer.findText(view);
  // The engine now throws while it reads, which is after it has been initialised with the all-text
  // string.
  script.fail = true;
  EXPECT_THROW(recognizer.recognizeAllText(view), std::runtime_error);
  // One initialisation for findText with "mine", one for the all-text pass, and one that puts
  // "mine" back although that pass threw.
  ASSERT_EQ(script.initialized.size(), 3u);
  // The all-text string is pinned by its length, so an edit that changes the length must change
  // this number too.
  EXPECT_EQ(script.initialized[1].eqpxFindTextOpStringValue.size(), 489u);
  EXPECT_EQ(script.initialized[2].eqpxFindTextOpStringValue, L"mine");
}

TEST_F(RecognizerTest, WithoutFieldsNothingRuns) {
  initialize({});
  const auto result = recognizer.recognizeText(view, {});
  // With no engine made, the page size can come from the image alone.
  EXPECT_THAT(result->getPageSizes(), ElementsAre(PageSize{80, 50}));
  EXPECT_THAT(result->getFields(), IsEmpty());
  EXPECT_EQ(script.created, 0);
}

TEST_F(RecognizerTest, TesseractFieldsComeFromTesseractAtTheImageEnginesPlaces) {
  // One field for each engine: Name belongs to the image engine and Code to Tesseract.
  initialize({.fields = {{L"Name", L"EQPX_Recognize"}, {L"Code", L"Tesseract_Recognize_English"}}});
  script.answer = {{L"Name", L"ANNA", {1, 1, 9, 9}, 0.5f},
                   {L"Code", L"c0de", {2, 3, 40, 20}, 0.5f}};
  // Overlaps the place scripted for Code, with other text and a line break, so the result shows
  // which engine supplied the value and that the break is trimmed.
  bridge.record().answers[L"eng"] = {{L"C0DE\n", 0.9f, {2, 3, 40, 20}}};
  const auto result = recognizer.recognizeText(view, {});
  EXPECT_THAT(result->getFields(),
              ElementsAre(Field(&OcrField::value, L"ANNA"), Field(&OcrField::value, L"C0DE")));
  ASSERT_EQ(bridge.record().calls.size(), 1u);
  // Tesseract is sent to the box in which the image engine placed Code. Its "c0de" is then
  // replaced by the "C0DE" read there.
  EXPECT_EQ(bridge.record().calls[0].region, (OcrRectangle{2, 3, 40, 20}));
  // Code is not among the regions asked of the image engine, although its place comes from that
  // engine's answer.
  EXPECT_THAT(script.regions[0], ElementsAre(Field(&FieldRegion::fieldName, L"Name")));
}

TEST_F(RecognizerTest, ArabicValuesAreReversedForTheEnginesAndTheArticleRepaired) {
  // The variant and Name list Arabic, while City goes to the image engine under a name without it.
  initialize({.variant = L"Tesseract_Find_Arabic",
              .fields = {{L"Name", L"Tesseract_Recognize_Arabic"}, {L"City", L"EQPX_Recognize"}}});
  script.answer = {{L"City", L"AI Ain AIR", {}, 1}};
  const std::vector<OcrField> known = {{L"Name", L"Ali Ben Omar", {}, 1}, {L"City", L"x y", {}, 1}};
  const auto result = recognizer.recognizeText(view, known);
  // Name is configured as Arabic, so its words are handed over in reverse order. City is not, and
  // "x y" stays as it was.
  EXPECT_THAT(script.knownFields[0], ElementsAre(Field(&OcrField::value, L"Omar Ben Ali"),
                                                 Field(&OcrField::value, L"x y")));
  // A single language that the variant shares: the known value is taken without a reading.
  EXPECT_THAT(tesseractCodes(), IsEmpty());
  // The article is repaired in City although its own configuration lists no Arabic: "AI" becomes
  // "Al" and "AIR" is left alone. Name keeps the reversed order of the known value and follows the
  // image engine's field.
  EXPECT_THAT(result->getFields(), ElementsAre(Field(&OcrField::value, L"Al Ain AIR"),
                                               Field(&OcrField::value, L"Omar Ben Ali")));
}

TEST_F(RecognizerTest, KnownValuesAreTheLastResort) {
  initialize({.variant = L"Tesseract_Find_Russian,English",
              .fields = {{L"Name", L"Tesseract_Recognize_Russian,English"}}});
  // No answer is scripted for either language, so both readings come back empty.
  const std::vector<OcrField> known = {{L"Name", L"Ivan", {5, 5, 50, 20}, 1}};
  const auto result = recognizer.recognizeText(view, known);
  // Read at the known place in both languages, and nothing read: the known value stays.
  EXPECT_THAT(tesseractCodes(), ElementsAre(L"rus", L"eng"));
  // The known field returns whole, with its own box and confidence.
  EXPECT_THAT(result->getFields(), ElementsAre(known[0]));
}

TEST_F(RecognizerTest, WithoutTheBridgeTesseractFieldsAreMissing) {
  initialize({.fields = {{L"Name", L"Tesseract_Recognize_English"}}});
  // Takes away the installed bridge, so no Tesseract engine can be had for the Name field.
  tesseractEngineFactory.reset();
  // A known value is passed, yet the result stays empty: unlike in the test above, it does not
  // stand in when the engine itself is absent.
  const auto result = recognizer.recognizeText(view, {{L"Name", L"known", {}, 1}});
  EXPECT_THAT(result->getFields(), IsEmpty());
}

TEST(ArabicTextTest, WordsAndArticles) {
  using namespace recognition;
  // Separators are mirrored along with the words: the double space stood before "three" and now
  // follows it.
  EXPECT_EQ(reverseWords(L"one two  three"), L"three  two one");
  EXPECT_EQ(reverseWords(L""), L"");
  // Just the whole word "AI" is changed, at the start and the end of the text alike, so "AIR"
  // survives.
  EXPECT_EQ(repairArabicArticle(L"AI AIR AI"), L"Al AIR Al");
  EXPECT_EQ(repairArabicArticle(L"AIR"), L"AIR");
  // A list entry must match entirely: "Arabic" after the comma counts, while "ArabicNumber" is a
  // different language.
  EXPECT_TRUE(listsArabic(L"Abbyy_Recognize_English,Arabic"));
  EXPECT_FALSE(listsArabic(L"Abbyy_Recognize_ArabicNumber"));
}

}  // namespace
}  // namespace field_harvest_test
