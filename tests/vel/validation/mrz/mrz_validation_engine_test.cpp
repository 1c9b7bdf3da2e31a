/*
 * Runs the MRZ engine on documents that carry the zone as MRZ1 and MRZ2 fields, or on drawn images
 * of it. The fixture reads the sample passport configuration anew for each test; edits change that
 * text and initialize then loads it, so an edit has no effect until the next initialize. The last
 * test builds its own one-line layout instead.
 */
#include "vel/validation/mrz/mrz_validation_engine.h"

#include "jnx/qpxwrapper/qpx.h"
#include "tests/support/documents.h"
#include "tests/support/temp_folder.h"
#include "tests/vel/validation/fixtures.h"
#include "vel/validation/mrz/quick/validator_configuration_builder.h"

namespace tavex::vel::validation {
namespace {

using test_support::kPassportZone;
using testing::HasSubstr;
using testing::IsSupersetOf;

const Texts kLineFields = {"MRZ1=" + kPassportZone[0], "MRZ2=" + kPassportZone[1]};

class MrzEngine : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on without QPX.
  void SetUp() override { ASSERT_GE(jnx::qpxwrapper::native::Qpx::initialize(), 0); }

  // Changes the first place of the sample configuration, from `anchor` on, that says `text`.
  void edit(const std::string& anchor, const std::string& text, const std::string& replacement) {
    // If the anchor or the text is not found, the position is npos and replace throws, so an edit
    // that no longer fits the sample cannot pass unnoticed.
    sample.replace(sample.find(text, sample.find(anchor)), text.size(), replacement);
  }

  void initialize(const std::vector<std::wstring>& labels = {}) {
    Configuration configuration;
    configuration.loadFromString(Io::fromUTF8(sample));
    if (!labels.empty()) {
      configuration.setWStringValues(L"Passport.InLabels", labels);
      configuration.setWStringValues(L"Passport.OutLabels", labels);
    }
    engine.initialize(configuration, L"Passport");
  }

  // The path goes into the XML as it is, so the caller must escape it: a&amp;b.log names the file
  // a&b.log.
  void debugTo(const std::string& file) {
    edit("MrzValidationEngine", R"(name="Debug" type="bool" value="no"/>)",
         R"(name="Debug" value="yes"/><Parm name="DebugFile" value=")" + file + "\"/>");
  }

  std::string sample =
      Io::readWholeTextFile(std::string(SOURCE_ROOT "/examples/config/passport_validation.xml"));
  MRZValidationEngine engine;
};

TEST_F(MrzEngine, RefusesLabelsThatTheLayoutLacks) {
  EXPECT_THAT(
      [&] {
        initialize({L"DateOfBirth", L"Height"});
      },
      FailsWith("MrzValidationEngine: Height does not exist in FieldNames."));
  // Takes out only the first Gender entry after the anchor, so one of the two label lists becomes
  // shorter.
  edit("MrzValidationEngine", R"(<Param type="string" value="Gender"/>)", "");
  EXPECT_THAT([&] { initialize(); }, FailsWith("In labels and Out labels must have equal size"));
}

TEST_F(MrzEngine, MergesIntoTheCallersDocumentAndKeepsTheRest) {
  initialize();
  // Eriksson differs from the zone only in case, so its spelling stays and its confidence rises;
  // Anne at 0.1 and L8989 at 0.9 give way to the zone's values.
  Document document = documentOf({kLineFields[0], kLineFields[1], "LastName=Eriksson@0.6",
                                  "FirstName=Anne@0.1", "IDNumber=L8989@0.9"});
  document.addPage(1, 640, 480).setPageImageFileName("back.png", 0);
  document.addField(1, {1, 2, 3, 4}, L"Address", L"Zenith", 0.5f);
  document.addElement(1, {1, 2, 3, 4}, L"Zenith");
  document.addTable(L"Visas");
  document.setMetadata(L"Device", L"phone");
  Document before = document;

  engine.validate(document, /*consistencyCheck=*/true);
  EXPECT_TRUE(engine.getIsisCompositeDigitValid());
  EXPECT_THAT(fieldsOf(document),
              IsSupersetOf({"LastName=Eriksson@0.97", "FirstName=ANNA@0.2", "Address=Zenith",
                            "IDNumber=L898902C3@0.99", "DateOfBirth=1974-08-12@0.99"}));
  // With the new fields copied over, equality shows that pages, elements, tables and metadata came
  // through unchanged.
  before.setFields(document.getFields());
  EXPECT_EQ(document, before);
}

TEST_F(MrzEngine, IsValidOnlyWhenEveryFieldIsSure) {
  // Both labels lie on the second line and have their own check digits, so only that line's
  // confidence is varied: 0.99 is enough, 0.98 is not.
  initialize({L"IDNumber", L"DateOfBirth"});
  for (const auto& [confidence, isValid] : {std::pair("@0.99", true), {"@0.98", false}}) {
    Document document = documentOf({kLineFields[0] + "@1", kLineFields[1] + confidence});
    engine.validate(document, false);
    EXPECT_EQ(engine.getIsValid(), isValid);
  }
}

// Two digits of the birth date misread so that its own check digit fails while the composite,
// which weighs them otherwise, still holds: one zone in ten that is read wrongly does so.
TEST_F(MrzEngine, AFieldWhoseOwnCheckFailsIsNotVouchedForByTheComposite) {
  initialize();
  std::string misread = kPassportZone[1];
  // The year 74 becomes 81. With the date's own weights 7 and 3 the sum changes by 7 - 9 = -2, so
  // its check fails; in the composite the same places weigh 3 and 1, and 3 - 3 = 0.
  misread.replace(13, 2, "81");
  Document document = documentOf({kLineFields[0], "MRZ2=" + misread});
  engine.validate(document, false);
  // False although the composite sum holds: the failed check of one field is enough.
  EXPECT_FALSE(engine.getIsisCompositeDigitValid());
  EXPECT_FALSE(engine.getIsValid());
  EXPECT_THAT(fieldsOf(document),
              IsSupersetOf({"DateOfBirth=1981-08-12@0.2", "IDNumber=L898902C3@0.99",
                            "MRZCheckDigitsVerification=false@0.99"}));
}

TEST_F(MrzEngine, LeavesADocumentWithTooFewLinesAlone) {
  initialize();
  // The last set has a line too many: a repeated MRZ2 is refused just as a missing one is.
  for (const Texts& fields : {Texts{"A=b"}, Texts{kLineFields[0]},
                              Texts{kLineFields[0], kLineFields[1], kLineFields[1]}}) {
    Document document = documentOf(fields);
    engine.validate(document, false);
    EXPECT_FALSE(engine.getIsValid());
    EXPECT_EQ(fieldsOf(document), fields);
  }
}

TEST_F(MrzEngine, TakesLinesOfAnyLength) {
  initialize();
  // Every length short of the full 44 must give an invalid verdict, not an exception.
  for (size_t length = 0; length < 44; ++length) {
    Document document = documentOf({"MRZ1=" + kPassportZone[0].substr(0, length),
                                    "MRZ2=" + kPassportZone[1].substr(0, length), "MRZ3="});
    engine.validate(document, false);
    EXPECT_FALSE(engine.getIsValid());
  }
}

TEST_F(MrzEngine, TracesToItsDebugFile) {
  const test_support::TempFolder folder;
  debugTo(folder.file("a&amp;b.log"));
  initialize();
  Document document = documentOf(kLineFields);
  engine.validate(document, false);
  EXPECT_THAT(Io::readWholeTextFile(folder.file("a&b.log")),
              testing::AllOf(HasSubstr("(MrzValidationEngine) Passport:\tisCompositeDigitValid:1"),
                             HasSubstr("(DateValidationEngine) DateValidationEngine1:")));
}

TEST_F(MrzEngine, RefusesImagesWithoutRoomForABand) {
  edit("MRZLocator", R"(value="103"/>)",
       R"(value="1"/><Parm name="MRZHeightRegion" value="1.5"/><Parm name="NumberLines" value="2"/>
          <Parm name="DocumentHeight" value="88"/><Parm name="DocumentWidth" value="125"/>)");
  initialize();
  Document document = documentOf({});
  // The consistency pass accepts the empty image that the ordinary pass refuses.
  engine.validate(document, cv::Mat(), /*consistencyCheck=*/true);
  EXPECT_THAT([&] { engine.validate(document, cv::Mat(), false); },
              FailsWith("MrzValidationEngine: Input image is empty."));
  const cv::Mat blank = test_support::blank_page({500, 352});
  EXPECT_THAT([&] { engine.validate(document, blank, false); }, FailsWith("Invalid image size."));
}

TEST_F(MrzEngine, ASecondRunOnAnImageReplacesTheLines) {
  initialize({L"IDNumber", L"ExpirationDate"});
  const cv::Mat passport = test_support::render_mrz_document(kPassportZone, 300);
  Document document = documentOf({});
  for (int run = 0; run < 2; ++run) {
    engine.validate(document, passport, false);
    EXPECT_TRUE(engine.getIsValid());
    // The count is the same after both runs, so the second overwrites the fields of the first
    // instead of adding to them.
    EXPECT_EQ(document.getFields().size(), 7u);
    EXPECT_THAT(fieldsOf(document),
                IsSupersetOf({kLineFields[0] + "@0.1", kLineFields[1] + "@0.1"}));
  }

  // An image that yields no zone changes the verdict but not the document.
  const Document before = document;
  for (cv::Size size : {passport.size(), cv::Size(1, 1)}) {
    engine.validate(document, test_support::blank_page(size), false);
    EXPECT_FALSE(engine.getIsValid());
    EXPECT_EQ(document, before);
  }
}

TEST_F(MrzEngine, NamesTheNationalityOfAnImageOnly) {
  initialize();
  initialize();  // Leaves the names as they were.
  test_support::Lines zone = kPassportZone;
  // No check digit covers the nationality, characters 10 to 12, so the zone stays consistent.
  zone[1].replace(10, 3, "DEU");
  const cv::Mat passport = test_support::render_mrz_document(zone, 300);
  Document document = documentOf({});
  engine.validate(document, passport, false);
  EXPECT_THAT(fieldsOf(document), testing::Contains("Nationality=Germany@0.2"));

  // Given as text, the code is kept instead of the country's name.
  document = documentOf({"MRZ1=" + zone[0], "MRZ2=" + zone[1]});
  engine.validate(document, false);
  EXPECT_THAT(fieldsOf(document), testing::Contains("Nationality=DEU@0.2"));
}

TEST_F(MrzEngine, ReadsTheBandAsPlainTextWhenAllowed) {
  // A line far too short for the zone reader.
  using Builder = jnx::quick_extractor::ValidatorConfigurationBuilder;
  Configuration configuration = Builder(1, 10)
                                    .field(0, 0, 9, L"IDNumber", L"Digits")
                                    .field(0, 9, 1, L"Check", L"CompositeCheckSum")
                                    .compositeCheckDigit({L"IDNumber"})
                                    .build();
  cv::Mat card = test_support::blank_page({400, 240});
  // Under the weights 7, 3, 1 the digits 234567890 add up to 170, so the tenth digit, 0, is their
  // right check digit.
  test_support::draw_text(card, "Number 2345678900", {30, 190}, {test_support::Face::kSans, 30});

  for (bool tryNormalOcr : {false, true}) {
    configuration.setBoolValue(L"MRZValidationEngine.TryNormalOCR", tryNormalOcr);
    engine.initialize(configuration, Builder::kSection);
    Document document = documentOf({});
    engine.validate(document, card, false);
    EXPECT_EQ(engine.getIsValid(), tryNormalOcr);
    // testing::Value gives a bool, so one line checks that the field is absent in the first run
    // and there in the second.
    EXPECT_EQ(testing::Value(fieldsOf(document), testing::Contains("IDNumber=234567890@0.99")),
              tryNormalOcr);
  }
}

}  // namespace
}  // namespace tavex::vel::validation
