/*
 * Turns zone lines typed as text into fields and compares them with expected ones. readingOf
 * stands in for reading an image, toMrz converts its result, the parser finds the layout and
 * checks the digits, and parse prints the fields as label=value@confidence. The check digits in
 * the sample lines are chosen to hold or to fail, so changing a character may mean working them
 * out again. The last test covers the builder that writes a layout as configuration.
 */
#include <future>

#include "tests/support/documents.h"
#include "tests/vel/validation/fixtures.h"
#include "vel/mrz/mrz_parser_configuration.h"
#include "vel/validation/mrz/quick/mrz_parser.h"
#include "vel/validation/mrz/quick/mrz_reader.h"
#include "vel/validation/mrz/quick/validator_configuration_builder.h"

namespace tavex::jnx::quick_extractor {
namespace {

using test_support::kIdCardZone;
using test_support::kPassportZone;
using testing::IsSupersetOf;
using vel::validation::Texts;

// Every character is read with this grade.
vel::mrz::ZoneReading readingOf(const Texts& lines, char grade = '9') {
  vel::mrz::ZoneReading reading{.found = true, .lines = {}};
  for (const std::string& line : lines) {
    reading.lines.push_back({line, std::string(line.size(), grade)});
  }
  return reading;
}

// The fields pass through a Document so that fieldsOf can print them; a confidence of 0.5 would
// show no suffix.
Texts parse(const vel::mrz::ZoneReading& reading) {
  vel::document::Document document;
  for (const auto& field : ValidatorBasedMrzParser().parse(EqpxMrzReader::toMrz(reading))) {
    document.addField(-1, {}, field.getLabel(), field.getValue(), field.getConfidence());
  }
  return vel::validation::fieldsOf(document);
}

// The verdict arrives as a field of its own, with confidence 0.99 whichever way it goes.
const std::string kTrue = "MRZCheckDigitsVerification=true@0.99";
const std::string kFalse = "MRZCheckDigitsVerification=false@0.99";

void expectFields(const std::vector<std::pair<Texts, Texts>>& cases) {
  for (const auto& [lines, fields] : cases) {
    EXPECT_THAT(parse(readingOf(lines)), IsSupersetOf(fields));
  }
}

Texts passportWith(const std::string& secondLine) { return {kPassportZone[0], secondLine}; }

TEST(QuickParser, GivesAPassportsFieldsAndPrintsNothing) {
  testing::internal::CaptureStdout();
  const Texts fields = parse(readingOf(kPassportZone));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Compares the whole list, order included. Unchecked fields such as the names get 0.2 + 0.1 x
  // their character confidence, and grade 9 counts as 1, hence 0.3.
  EXPECT_EQ(fields,
            (Texts{"MRZ1=" + kPassportZone[0] + "@0.2", "MRZ2=" + kPassportZone[1] + "@0.2",
                   "CountryShort=UTO@0.3", "LastName=ERIKSSON@0.3", "FirstName=ANNA@0.3",
                   "MiddleName=MARIA@0.3", "IDNumber=L898902C3@0.99", "Nationality=UTO@0.3",
                   "DateOfBirth=1974-08-12@0.99", "Gender=F@0.3", "ExpirationDate=2012-04-15@0.99",
                   "PersonalNumber=ZE184226B@0.99", "DocumentType=Passport@0.99", kTrue}));
}

TEST(QuickParser, KnowsEveryLayout) {
  const std::string french = "IDFRABERTHIER<<<<<<<<<<<<<<<<<923012";
  // Second line of both a permit and a visa: as a permit it gives a true verdict, as a visa a
  // false one, though the expiry date keeps 0.99.
  const std::string td2 = "D231458907UTO7408122F1204159<<<<<<<6";
  // The French first names have 14 places, so CHRISTOPHE<JEA is cut short; there a single filler
  // becomes a space and a double one starts the middle name. The O in 88O6 is read as 0.
  expectFields({
      {kIdCardZone,
       {"IDNumber=D23145890734@0.99", "DateOfBirth=2034-07-12@0.99", "LastName=STEVENSON@0.3",
        "MiddleName=JOHN@0.3", "DocumentType=ID@0.99", kTrue}},
      {{"IRUTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<", td2},
       {"IDNumber=D23145890@0.99", "DocumentType=Resident Permit@0.99", kTrue}},
      {{"V<FRAERIKSSON<<ANNA<MARIA<<<<<<<<<<<", td2},
       {"ExpirationDate=2012-04-15@0.99", "DocumentType=Visa@0.99", kFalse}},
      {{french, "8806923102858CHRISTOPHE<JEA6512068M5"},
       {"LastName=BERTHIER@0.99", "FirstName=CHRISTOPHE JEA@0", "MiddleName=@0",
        "IDNumber=880692310285@0.99", "DateOfBirth=1965-12-06@0.99", "Gender=M@0.99", kTrue}},
      {{french, "88O6923102858CORINNE<<MARIE6512068M7"},
       {"FirstName=CORINNE@0.99", "MiddleName=MARIE@0", "IDNumber=880692310285@0.99", kTrue}},
      {{"D1FRA13AA000028181231MARTIN<<1"},
       {"IDNumber=13AA00002@0.99", "ExpirationDate=2018-12-31@0.99", "LastName=MARTIN@0.99",
        "DocumentType=DL@0.99", kTrue}},
      {{"D1NLD11234567890ABCDEFGH123458"},
       {"IDNumber=1234567890@0.99", "CountryShort=NLD@0.99", "DocumentType=DL@0.99", kTrue}},
      {{"D<MURPHY<<<<<<IRL<123456789<<7"},
       {"LastName=MURPHY@0.99", "Nationality=IRL@0.99", "IDNumber=123456789@0.99", kTrue}},
  });

  // No layout fits these: the number of lines is wrong, or, in the last, the Dutch licence line
  // has DEU in place of NLD, so the issuing country counts too.
  for (const Texts& lines : {Texts{}, Texts{td2}, Texts(3, td2), Texts(2, kIdCardZone[0]),
                             Texts{"D1DEU11234567890ABCDEFGH123458"}}) {
    EXPECT_EQ(parse(readingOf(lines)), Texts());
  }
}

TEST(QuickParser, AFailedCheckCostsConfidence) {
  // A wrong composite digit costs the verdict but not the fields. In the second case a letter
  // stands where the two numbers have their check digits, and in the last a filler does, so those
  // numbers fall to 0.2.
  expectFields({
      {passportWith("L898902C36UTO7408122F1204159ZE184226B<<<<<11"),
       {"IDNumber=L898902C3@0.99", kFalse}},
      {passportWith("L898902C3AUTO7408122F1204159ZE184226B<<<<<A0"),
       {"IDNumber=L898902C3@0.2", "PersonalNumber=ZE184226B@0.2", kFalse}},
      // A filler waives the composite, but not the fields' own check digits, nor the verdict.
      {passportWith("L898902C36UTO7408132F1204159<<<<<<<<<<<<<<<<"),
       {"IDNumber=L898902C3@0.99", "DateOfBirth=1974-08-13@0.2", kFalse}},
      {{"I<UTOD23145890<<<<<<<<<<<<<<<<", kIdCardZone[1], kIdCardZone[2]},
       {"IDNumber=D23145890@0.2", kFalse}},
  });
}

TEST(QuickParser, RepairsOnlyWhatMakesACheckDigitHold) {
  // The letter O counts 24 and the digit 0 counts nothing. ZO184226B has the weighted sum 431, so
  // its check digit is 1; with 0 the sum is 359 and the digit 9. The 3 in the next line fits
  // neither, so that text stays as read.
  const std::string trueLetter = "L898902C36UTO7408122F1204159ZO184226B<<<<<10";
  const std::string beyondRepair = "L898902C36UTO7408122F1204159ZO184226B<<<<<33";
  const std::string cardLine = "3407127M9507122UTO<<<<<<<<<<<8";
  expectFields({
      {passportWith(trueLetter),
       {"PersonalNumber=ZO184226B@0.99", "MRZ2=" + trueLetter + "@0.2", kTrue}},
      {passportWith("L898902C36UTO74O8I22F1204159ZO184226B<<<<<96"),
       {"PersonalNumber=Z0184226B@0.99", "DateOfBirth=1974-08-12@0.99",
        "MRZ2=L898902C36UTO74O8I22F1204159Z0184226B<<<<<96@0.2", kTrue}},
      {passportWith(beyondRepair),
       {"PersonalNumber=ZO184226B@0.2", "MRZ2=" + beyondRepair + "@0.2", kFalse}},
      {passportWith("L898902CO3UTO7408122F1204159<<<<<<<<<<<<<<04"),
       {"IDNumber=L898902C0@0.99", "MRZ2=L898902C03UTO7408122F1204159<<<<<<<<<<<<<<04@0.2"}},
      {{"I<UTOD2314589O<2343<<<<<<<<<<<", cardLine, kIdCardZone[2]},
       {"IDNumber=D23145890Z34@0.99", "MRZ1=I<UTOD23145890<Z343<<<<<<<<<<<@0.2", kTrue}},
  });
}

TEST(QuickParser, ADateThatHadToBeAlteredIsNotVerified) {
  // A birth date of fillers comes out empty but verified, and 999999 becomes 9999-12-31. The check
  // digit of 7408<< holds, 49 + 12 + 56 = 117, yet a date without a day gets only 0.2.
  expectFields(
      {{passportWith("L898902C36UTO<<<<<<0F1213452<<<<<<<<<<<<<<04"), {"DateOfBirth=@0.99", kTrue}},
       {passportWith("L898902C36UTO7408<<7F9999998<<<<<<<<<<<<<<04"),
        {"ExpirationDate=9999-12-31@0.99", kTrue}}});
  EXPECT_THAT(parse(readingOf(passportWith("L898902C36UTO7408<<7F9999998<<<<<<<<<<<<<<04"))),
              testing::Contains(testing::MatchesRegex("DateOfBirth=.*@0.2")));
}

TEST(QuickParser, GradesUncheckedFieldsByTheirLeastSureCharacter) {
  const std::string name = "ERIKSSON<<ANNA<MARIA<<<<<<<<<<<";
  const auto withDoubtfulNationality = [&](const std::string& start) {
    auto reading = readingOf({start + name, "D231458907UTO7408122F1204159<<<<<<<6"});
    // Character 12 is the last of UTO. Grade 3 counts as 3/9, and the least sure character sets
    // the field: 0.2 + 0.1 / 3 = 0.2333.
    reading.lines[1].confidences[12] = '3';
    return parse(reading);
  };
  EXPECT_THAT(withDoubtfulNationality("A<ROU"),
              IsSupersetOf({"Nationality=UTO@0.233333", "Gender=F@0.3"}));
  // At the same grade a card that starts with I<ROU loses its nationality.
  EXPECT_THAT(withDoubtfulNationality("I<ROU"),
              testing::Each(testing::Not(testing::StartsWith("Nationality"))));
}

TEST(QuickParser, ARomanianCardKeepsANationalityOfExactlyTheLeastGrade) {
  const Texts lines = {"I<ROUERIKSSON<<ANNA<MARIA<<<<<<<<<<<",
                       "D231458907UTO7408122F1204159<<<<<<<6"};
  // The nationality, characters 10 to 12 of the second line, is graded 0.2 + 0.1 x their
  // confidence.
  for (const auto& [confidence, kept] : {std::pair(0.5f, true), std::pair(0.49f, false)}) {
    std::vector<MrzData> data;
    // Built by hand, because grades go in ninths and cannot give exactly 0.5. The limit is 0.25:
    // 0.2 + 0.1 x 0.5 reaches it, 0.249 falls short.
    for (const std::string& line : lines) {
      std::vector<MrzDigit> digits;
      for (size_t i = 0; i < line.size(); ++i) {
        const bool nationality = &line == &lines[1] && i >= 10 && i < 13;
        digits.push_back({line[i], nationality ? confidence : 1.0f});
      }
      data.emplace_back(std::move(digits));
    }
    const auto fields = ValidatorBasedMrzParser().parse(Mrz(std::move(data)));
    EXPECT_EQ(std::ranges::count(fields, L"Nationality", &vel::document::Field::getLabel),
              kept ? 1 : 0)
        << confidence;
  }
}

TEST(QuickParser, ThreadsShareALayout) {
  const auto readings = {readingOf(kPassportZone),
                         readingOf(passportWith("L898902C03UTO7408122F1204159<<<<<<<<<<<<<<04"))};
  std::vector<std::future<void>> threads;
  for (const auto& reading : readings) {
    // The captured reference stays valid because readings outlives threads, and a future from
    // std::async waits for its task when it is destroyed.
    threads.push_back(std::async(std::launch::async, [&] {
      const Texts first = parse(reading);
      for (int i = 0; i < 100; ++i) ASSERT_EQ(parse(reading), first);
    }));
  }
}

TEST(QuickReader, RefusesPaddedLinesAndThrowsOnlyForFailures) {
  auto reading = readingOf(kPassportZone);
  reading.status = 1;
  EXPECT_EQ(EqpxMrzReader::toMrz(reading).lineLength(), 44u);
  // A single F grade makes toMrz return no lines at all, while status 1 above is accepted.
  reading.lines[1].confidences.back() = 'F';
  EXPECT_EQ(EqpxMrzReader::toMrz(reading).lineCount(), 0u);
  reading.status = -1;
  EXPECT_THAT([&] { EqpxMrzReader::toMrz(reading); },
              vel::validation::FailsWith("QPX error: EQPX_IP_MEMORY_ALLOC_ERROR"));
}

}  // namespace
}  // namespace tavex::jnx::quick_extractor

namespace tavex::jnx::quick_extractor {
namespace {

TEST(QuickLayoutBuilder, WritesTheLayoutAsConfiguration) {
  using Layout = vel::mrz::MRZParserConfiguration;
  ValidatorConfigurationBuilder builder(2, 36);
  EXPECT_EQ(builder.names(1), L"            <List name=\"FieldNames1\">\n            </List>\n");
  // Both names start at 5 and are 9 long, but for FirstName the extra -1 and -2 are written in
  // place of those numbers.
  builder.field(0, 5, 9, L"LastName", Layout::FIELD_TYPE_NAME)
      .field(0, 5, 9, L"FirstName", Layout::FIELD_TYPE_NAME, -1, -2)
      .field(1, 0, 9, L"IDNumber", Layout::FIELD_TYPE_ALPHABET)
      .field(1, 9, 1, L"IDNumberCheckDigit", Layout::FIELD_TYPE_CHECKSUM)
      .field(1, 20, 1, L"Gender", Layout::FIELD_TYPE_ALPHABET)
      .field(1, 21, 1, L"DocClassCode", Layout::FIELD_TYPE_ALPHABET);
  EXPECT_EQ(builder.splits(0),
            L"            <List name=\"FieldPosition0\">\n"
            L"                <Param type=\"string\" value=\"5,9\"/>\n"
            L"                <Param type=\"string\" value=\"-1,-2\"/>\n"
            L"            </List>\n");
  EXPECT_EQ(builder.labels("InLabels"),
            L"        <List name=\"InLabels\">\n"
            L"            <Param type=\"string\" value=\"LastName\"/>\n"
            L"            <Param type=\"string\" value=\"FirstName\"/>\n"
            L"            <Param type=\"string\" value=\"IDNumber\"/>\n"
            L"            <Param type=\"string\" value=\"Gender\"/>\n"
            L"        </List>\n");
  // IDNumber is not in the list because IDNumberCheckDigit covers it.
  EXPECT_EQ(builder.uncheckedFieldNames(),
            (std::vector<std::wstring>{L"LastName", L"FirstName", L"IDNumberCheckDigit", L"Gender",
                                       L"DocClassCode"}));
  EXPECT_EQ(builder.range(L"IDNumber").length, 9u);
  EXPECT_THROW(builder.range(L"Absent"), std::exception);

  const vel::configuration::Configuration configuration = builder.build();
  const std::wstring parser = L"MRZValidationEngine.MRZParser";
  EXPECT_EQ(configuration.getWStringValues(parser + L".FieldType1").size(), 4u);
  EXPECT_EQ(configuration.getIntValue(L"MRZValidationEngine.MRZLocator.NumberLines"), 2);
  bool allFields = false;
  // The key is left out altogether until a composite over all fields is asked for.
  EXPECT_FALSE(configuration.tryGetBoolValue(parser + L".IsCompositeChecksumAllFields", allFields));

  // The builder can be changed after build. The second call replaces the list, so IDNumber is gone
  // from it, but the setting for all fields stays and leaves no field unchecked.
  builder.compositeCheckDigitForAllFields({L"IDNumber"}).compositeCheckDigit({L"Gender"});
  EXPECT_TRUE(builder.uncheckedFieldNames().empty());
  EXPECT_TRUE(builder.build().getBoolValue(parser + L".IsCompositeChecksumAllFields"));
  EXPECT_EQ(builder.compositeCheckDigit(),
            L"            <List name=\"CompositeCheckSum0\">\n"
            L"                <Param type=\"string\" value=\"Gender\"/>\n"
            L"            </List>\n");
}

}  // namespace
}  // namespace tavex::jnx::quick_extractor
