/*
 * Runs a passport reader from its configuration to the extracted fields, on rendered images and on
 * typed lines. The framework builds a new fixture for each test, so changes to settings and folder
 * do not carry over. The extractor helper stores the wanted size and labels in settings before
 * initialize reads them; the tests then call extract for page images or a parse method for
 * documents from withLines. A result of 0 means success and -1 that no zone was accepted. The last
 * tests cover partly loaded configurations, operation strings and the export of recognised words.
 */
#include <gmock/gmock.h>

#include "jnx/qpxwrapper/qpx.h"
#include "jnx/utilities/io.h"
#include "tests/support/documents.h"
#include "tests/support/temp_folder.h"
#include "vel/content_analytics/mrz_alpha/mrz_extractor.h"
#include "vel/content_analytics/mrz_alpha/qpx2zepl.h"
#include "vel/document/storage/serializer.h"

namespace tavex::vel::content_analytics::mrz_alpha {
namespace {

using namespace test_support;
using document::Document;
using jnx::utilities::Io;
using testing::ElementsAre;

template <class Items, class Text>
Lines textsOf(const Items& items, Text text) {
  Lines texts;
  for (const auto& item : items) texts.push_back(Io::toUTF8(text(item)));
  return texts;
}

Lines valuesOf(const Document& document) {
  return textsOf(document.getFields(), [](const auto& field) { return field.getValue(); });
}

// Puts each line in the same box, 440 units wide, so only the order of adding tells the lines
// apart. A line of 44 characters gets 10 units per character, and the rectangle check in
// CorrectionsReachTheWholeLines rests on that.
Document withLines(const Lines& lines) {
  Document document;
  document.addPage(0, 1000, 700);
  for (const std::string& line : lines)
    document.addElement(0, {100, 0, 540, 20}, Io::fromUTF8(line));
  return document;
}

class MrzAlpha : public testing::Test {
 protected:
  MrzAlpha() {
    jnx::qpxwrapper::native::Qpx::initialize();
    settings.load(Io::fromUTF8(SOURCE_ROOT "/examples/config/passport_extraction.xml"));
  }

  // Overwrites two keys of the shared settings. A test that loads its own settings must do so
  // before this call, or the size and labels given here are lost.
  MRZextractor extractor(int size, const std::vector<std::wstring>& labels) {
    settings.setIntValue(L"Passport.Alpha.MRZLocator.StandardSizeID", size);
    settings.setWStringValues(L"Passport.Alpha.Extraction.FieldNames", labels);
    MRZextractor result;
    result.initialize(settings, L"Passport.Alpha");
    return result;
  }

  std::string save(const char* name, const cv::Mat& pixels) {
    Qpx2zepl::QpxImage image;
    image.fromMat(pixels, true, false, 300);
    image.toFile(folder.file(name), 90);
    return folder.file(name);
  }

  configuration::Configuration settings;
  TempFolder folder;
};

TEST_F(MrzAlpha, ExtractsAPassportFileAndNothingFromTheBlankOneAfterIt) {
  MRZextractor passports = extractor(103, {L"DocNumber", L"SecondaryIdentifier", L"DocClassName"});
  Document document = withLines({});
  document.getPage(0).setPageImageFileName(save("p.bmp", render_mrz_document(kPassportZone, 300)),
                                           0);
  ASSERT_EQ(passports.extract(document), 0);
  EXPECT_THAT(valuesOf(document), ElementsAre("L898902C3", "ANNA<MARIA", "Passport"));
  EXPECT_EQ(document.getElements().size(), 2u);
  // The page was given the full path that save returned; a successful extraction cuts it down to
  // the file name.
  EXPECT_EQ(document.getPage(0).getPageImageFileName(0), "p.bmp");
  // The expected bottom, 930 to 970, lies below the 700 units of the page from withLines, so the
  // position has to come from the image.
  EXPECT_NEAR(document.getField(0).getRectangle().bottom, 950, 20);

  document.getPage(0).setPageImageFileName(save("blank.bmp", blank_page({1476, 1038})), 0);
  // Taken after the new file name is set, so the comparison also shows that a failed extraction
  // leaves the full path, the old fields and the old elements as they were.
  const Document before = document;
  EXPECT_EQ(passports.extract(document), -1);
  EXPECT_EQ(document, before);
}

TEST_F(MrzAlpha, CorrectionsReachTheWholeLines) {
  MRZextractor passports =
      extractor(103, {L"Line1", L"Misspelt", L"DocNumber", L"NationalityCode", L"DateOfBirth"});
  Document document = withLines({kPassportZone[0], "L8989O2C36UT074O8I22F1204159ZE184226B<<<<<10"});
  ASSERT_EQ(passports.parseDocument(document), 0);
  // Five labels give four values, because the unknown label Misspelt is passed over without an
  // error.
  EXPECT_THAT(valuesOf(document), ElementsAre("L898902C3", "UTO", "740812", kPassportZone[1]));
  // The nationality fills characters 10 to 12, so its box runs from 100 + 10 * 10 = 200 to 100 +
  // 13 * 10 = 230.
  EXPECT_EQ(document.getField(1).getRectangle(), document::Rectangle(200, 0, 230, 20));

  document = withLines({kPassportZone[0], kPassportZone[1] + "<<"});
  EXPECT_EQ(passports.parseDocument(document), -1);
}

TEST_F(MrzAlpha, JoinsALongCardNumber) {
  Document document = withLines(kIdCardZone);
  ASSERT_EQ(
      extractor(101, {L"DocNumber", L"DocNumberCheckDigit", L"OptionalDataCheckDigit", L"Line0"})
          .parseDocument(document),
      0);
  // The number field of such a card has nine places, but this number has 12 characters, so its end
  // comes from the optional data behind it.
  EXPECT_THAT(valuesOf(document), ElementsAre("D23145890734", "9", kIdCardZone[0]));
}

TEST_F(MrzAlpha, CutsAConfiguredLayout) {
  settings.loadFromString(
      LR"(<C><Section name="Passport"><Section name="Alpha">
    <Section name="Extraction"><Parm name="minimumNumCharacters" value="10"/>
      <Parm name="MaXAllowableMissMatchCharacters" value="0"/><List name="FieldNames"/></Section>
    <Section name="MRZLocator"><Parm name="StandardSizeID" type="int" value="1"/>
      <Parm name="MinMRZContrast" value="0.25"/><Parm name="MRZHeightRegion" value="0.3"/>
      <Parm name="DocumentHeight" value="54"/><Parm name="DocumentWidth" value="86"/>
      <Parm name="NumberLines" value="1"/></Section>
    <Section name="MRZParser"><Parm name="NumberLines" value="1"/>
      <Parm name="NumberCharacters" value="12"/>
      <List name="FieldNames0"><Parm value="Kind"/><Parm value="Name"/></List>
      <List name="FieldType0"><Parm value="Alphabet"/><Parm value="Name"/></List>
      <List name="FieldPosition0"><Parm value="0,2"/><Parm value="2,-2"/></List>
    </Section></Section></Section></C>)");
  Document document = withLines({"D1AN<MARI<<<"});
  // The layout has a single line, so Line1 yields nothing. Name starts at offset 2 and loses its
  // trailing fillers but keeps the inner one.
  ASSERT_EQ(extractor(1, {L"Name", L"Line0", L"Line1"}).parseDocumentG(document), 0);
  EXPECT_THAT(valuesOf(document), ElementsAre("D1AN<MARI<<<", "AN<MARI"));
}

TEST_F(MrzAlpha, AFileKeepsItsTreeThoughAKeyIsMissing) {
  MRZextractionConfiguration extraction;
  const std::string path = folder.write("x.xml", R"(<C><Section name="X"><Section name="Extraction">
    <Parm name="minimumNumCharacters" value="7"/>
    <Parm name="MaXAllowableMissMatchCharacters" value="2"/></Section></Section></C>)");
  // Loading is not all or nothing: the values read before the exception stay in the object, and so
  // does the parsed tree.
  EXPECT_THROW(extraction.load(Io::fromUTF8(path), L"X"), std::runtime_error);
  EXPECT_EQ(extraction.minimumNumCharacters, 7);
  EXPECT_EQ(extraction.allowedMismatch, 2);
  EXPECT_EQ(extraction.tree.getIntValue(L"X.Extraction.minimumNumCharacters"), 7);
}

TEST_F(MrzAlpha, OperationsBecomeSettings) {
  QpxConfiguration generic;
  generic.operations = {"_A_", "B"};
  // Two operations with one value cannot be paired, so building the string must throw.
  generic.operationValues = {1};
  EXPECT_THROW(generic.computeOperationsString(), std::runtime_error);
  generic.operationValues = {1, -2};
  // A name already wrapped in underscores is copied as it is and its value 1 is dropped; B is
  // turned into a setting that carries its value.
  generic.computeOperationsString();
  EXPECT_EQ(generic.operationsString, R"(_A__LoadSetting_<Property Name = "B" Value = "-2"/ >)");
}

TEST_F(MrzAlpha, ExportsTheWordsOfASnippetOrNothing) {
  Qpx2zepl loaded;
  loaded.loadConfig(settings, L"Snippet");
  // Work is done on a copy, so a loaded configuration has to survive copying.
  Qpx2zepl runner = loaded;

  cv::Mat snippet = blank_page({600, 120});
  draw_text(snippet, "Order 2048 was paid", {40, 75}, {Face::kSans});
  save("n.png", snippet);
  runner.process(folder.path(), "n.png", ".tif");
  std::ifstream file(folder.file("n.zepl"));
  const Document document = document::Serializer::deserialize(file);
  EXPECT_THAT(textsOf(document.getElements(), [](const auto& word) { return word.getToken(); }),
              ElementsAre("Order", "2048", "was", "paid"));

  // A missing image must not leave an empty result file behind.
  EXPECT_THROW(runner.process(folder.path(), "missing.png", ".tif"), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(folder.file("missing.zepl")));
}

}  // namespace
}  // namespace tavex::vel::content_analytics::mrz_alpha
