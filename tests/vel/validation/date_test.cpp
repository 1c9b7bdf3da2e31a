/*
 * Runs dates in the supported formats through the engine, which rewrites a readable value as
 * year-month-day and sets its confidence. A value that fits the format gets 0.95 and is valid; a
 * repaired one gets less and is invalid, and one beyond repair is emptied or left alone, depending
 * on the settings. Most tests lay a few keys over kDate and list inputs, expected fields and
 * validity. The later ones check the layout arithmetic, the digit substitution tables and the
 * shortening of bilingual months.
 */
#include "tests/vel/validation/fixtures.h"
#include "vel/validation/date/date_validation_engine.h"
#include "vel/validation/date/month_conventions.h"

namespace tavex::vel::validation {
namespace {

// Base section for the tests. Alternatives and Replacements pair up by position, so a value of
// <<<< is written as NONE.
const Keys kDate = {{"EngineType", "DateValidationEngine"},
                    {"Format", "DDMMYYYY"},
                    {"Separator", "Slash"},
                    {"FixBadSeparators", "yes"},
                    {"IsTrailingOK", "no"},
                    {"Alternatives", {"<<<<", ""}},
                    {"Replacements", {"NONE", "unused"}}};
// Turns off the repair of separators, so a value that does not fit is no longer rebuilt.
const Keys kStrict = {{"FixBadSeparators", "no"}};

Keys layout(const char* format, const char* separator, const Keys& more = {}) {
  // The format and separator go on last, so they win over the same keys in more.
  return over(more, {{"Format", format}, {"Separator", separator}});
}

void expectDates(const std::vector<Case>& cases) { expectRuns<DateValidationEngine>(kDate, cases); }

TEST(DateValidationEngine, ReadsEveryFormatWithAndWithoutSeparators) {
  // Two-digit years turn at 40: 39 is read as 2039 and 40 as 1940. Parts that a format lacks are
  // written as XX.
  const std::array<std::string, 3> formats[] = {{"MMDDYY", "12.05.39", "2039-12-05"},
                                                {"MMDDYYYY", "02.31.1930", "1930-02-31"},
                                                {"DDMMYY", "05.12.40", "1940-12-05"},
                                                {"DDMMYYYY", "05.12.2099", "2099-12-05"},
                                                {"MMMDDYY", "Jan.05.20", "2020-01-05"},
                                                {"MMMDDYYYY", "OCT.05.2020", "2020-10-05"},
                                                {"MMMDDcYYYY", "FEB.05,.2020", "2020-02-05"},
                                                {"DDMMMYY", "05.SEP.20", "2020-09-05"},
                                                {"DDMMMYYYY", "05.NOC.2020", "2020-11-05"},
                                                {"DDMMMxMMMYY", "01.AUG/AOUT.99", "1999-08-01"},
                                                {"DDMMMxMMMYYYY", "01.JAN/ENE.1999", "1999-01-01"},
                                                {"YYMMDD", "74.08.12", "1974-08-12"},
                                                {"YYYYMMDD", "1974.08.12", "1974-08-12"},
                                                {"YYYYMMMDD", "1974.DEC.12", "1974-12-12"},
                                                {"MMYYYY", "12.2020", "2020-12-XX"},
                                                {"YYYY", "2020", "2020-XX-XX"}};
  for (const auto& [format, dotted, iso] : formats) {
    std::string joined = dotted;
    // Only the dots go, for the run without separators; the comma and the slash between two month
    // names belong to the format and stay.
    std::erase(joined, '.');
    const Texts result = {"A=" + iso + "@0.95"};
    // The dotted text is read strictly once, then with Space as the separator, where the dots have
    // to be accepted as bad separators. The last run feeds the finished result back in and must
    // leave it unchanged and valid.
    expectDates({{layout(format.c_str(), "Dot", kStrict), {"A=" + dotted}, result, kValid},
                 {layout(format.c_str(), "Space"), {"A=" + dotted}, result, kValid},
                 {layout(format.c_str(), "Null"), {"A=" + joined}, result, kValid},
                 {layout(format.c_str(), "Dash"), result, result, kValid}});
  }
}

TEST(DateValidationEngine, WithoutRepairsLeavesBadValuesAlone) {
  // Each value fails for one reason: dots instead of slashes, a year of 1929 where 1930 is still
  // accepted above, x as a separator, or text in front. IsTrailingOK lifts the last objection.
  expectDates({{kStrict, {"A=05.12.2020"}, {"A=05.12.2020"}, kInvalid},
               {kStrict, {"A=05/12/1929"}, {"A=05/12/1929"}, kInvalid},
               {layout("DDMMYY", "Dot", kStrict), {"A=05x12x20"}, {"A=05x12x20"}, kInvalid},
               {kStrict, {"A=DOB 05/12/2020"}, {"A=DOB 05/12/2020"}, kInvalid},
               {{{"IsTrailingOK", "yes"}}, {"A=DOB 05/12/2020"}, {"A=2020-12-05@0.95"}, kValid}});
}

TEST(DateValidationEngine, RebuildsMisreadValuesAtALowerConfidence) {
  // The more has to be repaired, the lower the confidence: four letters read as digits in
  // O5/I2/2O2O leave 0.05, eight in OS/IZ/ZOZO leave 0.01, while the zeros added to 1/2/2020 leave
  // 0.85. Even a correct rebuilt date is not valid. With CanValidate off, no confidence is
  // written.
  expectDates({
      {{}, {"A=O5/I2/2O2O"}, {"A=2020-12-05@0.05"}, kInvalid},
      {{}, {"A=OS/IZ/ZOZO"}, {"A=2020-12-05@0.01"}, kInvalid},
      {{}, {"A=1/2/2020"}, {"A=2020-02-01@0.85"}, kInvalid},
      {{}, {"A=xyz"}, {"A="}, kInvalid},
      {{{"CanValidate", "no"}}, {"A=1/2/2020", "A=1/2/2020@0"}, {"A=2020-02-01", "A=@0"}, kInvalid},
      {layout("YYMMDD", "Dash"), {"A=20-1-5"}, {"A=2020-01-05@0.85"}, kInvalid},
      {layout("YYYYMMDD", "Dash"), {"A=202-01-05"}, {"A="}, kInvalid},
      {layout("MMYYYY", "Dash"), {"A=1-2020"}, {"A=2020-01-XX@0.85"}, kInvalid},
      {layout("MMMDDcYYYY", "Space"), {"A=JAN 5, 2020"}, {"A=2020-01-05@0.65"}, kInvalid},
      {layout("MMMDDcYYYY", "Null"), {"A=JAN052020"}, {"A=2020-01-05@0.65"}, kInvalid},
      {layout("DDMMMxMMMYYYY", "Space"),
       {"A=05JANENE2020", "A=05DEDIC2020"},
       {"A=2020-01-05@0.85", "A=2020-12-05@0.85"},
       kInvalid},
  });
}

TEST(DateValidationEngine, NeverCutsAValueOfAnotherLength) {
  // 5/12/2020 has nine characters where the format needs ten. It carries a confidence already, so
  // it is emptied and keeps its 0.99 instead of being padded. A finished date is recognised in
  // spite of the Slash layout, and its confidence decides whether it is valid.
  expectDates({{kStrict, {"A=5/12/2020@0.99"}, {"A=@0.99"}, kInvalid},
               {kStrict, {"A=2020-12-05@0.95"}, {"A=2020-12-05@0.95"}, kValid},
               {{}, {"A=2020-12-05@0.05"}, {"A=2020-12-05@0.05"}, kInvalid}});
}

TEST(DateValidationEngine, ASecondRunChangesNoValue) {
  // Each text is both input and expected output: results of the kinds produced above, the emptied
  // value and a replacement among them.
  const Texts firstResults = {"A=2020-12-05@0.95", "A=2020-12-05@0.05", "A=2020-02-01@0.85",
                              "A=", "A=NONE@0.95"};
  for (const std::string& result : firstResults) {
    Document document = documentOf({result});
    DateValidationEngine engine;
    engine.initialize(configurationOf({{"S", kDate}}), L"S");
    engine.validate(document, false);
    EXPECT_EQ(fieldsOf(document), Texts({result}));
  }
}

TEST(DateValidationEngine, TakesMonthNamesFromEachDocumentsCountry) {
  // One engine serves all documents, so month names kept from an earlier one would show. "Ago" is
  // August for mex and must fail for the USA document right after it.
  DateValidationEngine engine;
  engine.initialize(configurationOf({{"S", over(kDate, layout("DDMMMYYYY", "Dash", kStrict))}}),
                    L"S");
  const std::array<std::string, 3> cases[] = {
      {"mex", "05-Ago-1999", "1999-08-05@0.95"}, {"USA", "05-Ago-1999", "05-Ago-1999"},
      {"BRA", "05-OUT-1999", "1999-10-05@0.95"}, {"NLD", "05-MEI-1999", "1999-05-05@0.95"},
      {"IRL", "05-MEI-1999", "1999-06-05@0.95"}, {"IRL", "05-ME-1999", "1999-06-05@0.95"},
      {"IRL", "05-Sa-1999", "1999-11-05@0.95"}};
  // The same text can mean different months: MEI is May for NLD and June for IRL. The two-letter
  // forms ME and Sa are accepted for IRL as well, and the case of country code and month does not
  // matter.
  for (const auto& [country, value, result] : cases) {
    Document document = documentOf({"A=" + value, "CountryShort=" + country});
    engine.validate(document, false);
    EXPECT_EQ(fieldsOf(document).front(), "A=" + result);
  }
}

TEST(DateValidationEngine, ReplacesAlternatives) {
  // 999998 is one digit off the alternative and still counts as it, unless IsAlternativeExactMatch
  // is set; then it is read as a date and ends up empty.
  const Keys nines = {{"Alternatives", {"999999"}}, {"Replacements", {"9999-12-31"}}};
  expectDates({
      {{}, {"A=<<<<"}, {"A=NONE@0.95"}, kValid},
      {nines, {"A=999998"}, {"A=9999-12-31@0.95"}, kValid},
      {over(nines, {{"IsAlternativeExactMatch", "yes"}}), {"A=999998"}, {"A="}, kInvalid},
      // Each input gets one output, and stays as it was.
      {over(kStrict, {{"OutLabels", {"B"}}}),
       {"A=<<<<@0.99", "A=05/12/2020@0.7"},
       {"A=<<<<@0.99", "A=05/12/2020@0.7", "B=NONE@0.95", "B=2020-12-05@0.95"},
       kValid},
  });
}

TEST(DateValidationEngine, TheConsistencyPassPadsAndChecksButDoesNotRewrite) {
  // The second replacement list is full of pattern characters on purpose: it must be compared as
  // plain text, so (nXa does not pass for (n.a.* and drops to -1.
  const Keys keys =
      over(kStrict, {{"IsConsistencyCheck", "yes"}, {"Replacements", {"(n.a.*", ""}}});
  // In this pass 1/2/2020 is padded to 01/02/2020 and keeps its slashes instead of being turned
  // into the year-first form.
  expectDates(
      {{keys, {"A=1/2/2020@1", "A=<<<<"}, {"A=01/02/2020@0.95", "A=(n.a.*@0.95"}, kValid, true},
       {keys, {"A=(nXa@1"}, {"A=(nXa@-1"}, kInvalid, true}});
}

TEST(DateValidationEngine, RefusesBadSections) {
  // Each row spoils one key of kDate: format names are matched by case, Comma is no separator
  // type, and one replacement cannot serve two alternatives.
  expectRefusals<DateValidationEngine>(
      kDate, {{{{"Format", "ddmmyy"}}, "Unsupported date format"},
              {{{"Separator", "Comma"}}, "Bad separator type"},
              {{{"Replacements", {"x"}}}, "Alternatives and replacements size must match"}});
  Document document;
  // An engine that was not initialized has no format, so validate throws instead of reading the
  // document.
  EXPECT_THAT([&] { DateValidationEngine().validate(document, false); },
              FailsWith("Bad date format"));
}

TEST(DateValidationEngine, KnowsTheLayoutOfEachFormat) {
  struct LayoutCase {
    const char* format;
    const char* separator;
    // The stripped length leaves out the separators, the written one counts them and the comma.
    // For MMMDDcYYYY with Dash, nine characters grow to twelve: a comma and two dashes. The x
    // between two month names counts in both lengths.
    int stripped, written;
    // Zero-based places in the written text, with -1 where there is no separator. For MMMDDcYYYY
    // the first follows three letters at 3; two day digits and the comma put the second at 7.
    std::pair<int, int> separators;
  };
  const LayoutCase cases[] = {
      {"DDMMYYYY", "Slash", 8, 10, {2, 5}},    {"MMMDDcYYYY", "Dash", 9, 12, {3, 7}},
      {"MMMDDcYYYY", "Null", 9, 10, {-1, -1}}, {"DDMMMxMMMYYYY", "Space", 13, 15, {2, 10}},
      {"YYYYMMMDD", "Dot", 9, 11, {4, 8}},     {"MMYYYY", "Dash", 6, 7, {2, -1}},
      {"YYYY", "Dash", 4, 4, {-1, -1}}};
  for (const auto& [format, separator, stripped, written, separators] : cases) {
    DateValidationEngine engine;
    engine.initialize(configurationOf({{"S", over(kDate, layout(format, separator))}}), L"S");
    EXPECT_EQ(engine.getExpectedFieldLength(false), stripped) << format;
    EXPECT_EQ(engine.getExpectedFieldLength(true), written) << format;
    EXPECT_EQ(engine.getExpectedSeparatorPositions(), separators) << format;
  }

  using enum CharMeaning;
  DateValidationEngine engine;
  engine.initialize(configurationOf({{"S", over(kDate, layout("MMMDDcYYYY", "Dash"))}}), L"S");
  std::vector<CharMeaning> written;
  // The layout has twelve characters, and the thirteenth index asks beyond its end, which gives
  // Separator. The comma at index 6 counts as Separator too.
  for (size_t i = 0; i < 13; ++i) written.push_back(engine.getCharMeaning(i, true));
  EXPECT_EQ(written, std::vector({MonthLetter1, MonthLetter2, MonthLetter3, Separator, Day1, Day2,
                                  Separator, Separator, Year1, Year2, Year3, Year4, Separator}));
  // In the stripped text three letters and two day digits come first, so index 5 is already the
  // year.
  EXPECT_EQ(engine.getCharMeaning(5, false), Year1);
  EXPECT_EQ(engine.getStrippedValue(L"JAN-05, 2020"), L"JAN052020");
}

TEST(DateValidationEngine, SubstitutesEveryLetterAndDigitByAPossibleDigit) {
  using Table = DateValidationEngine::Substitutions (*)();
  // Entry i counts the characters read as digit i. Each row adds up to 62, the number of ASCII
  // letters and digits. Zeros mark digits impossible at that place: a day starts with 0 to 3, a
  // month with 0 or 1, and a year with 19 or 20.
  const std::pair<Table, std::vector<int>> keysPerDigit[] = {
      {DateValidationEngine::getSubstitutions_DD1, {38, 14, 7, 3, 0, 0, 0, 0, 0, 0}},
      {DateValidationEngine::getSubstitutions_AnyDigit, {25, 13, 5, 1, 1, 5, 3, 1, 5, 3}},
      {DateValidationEngine::getSubstitutions_MM1, {46, 16, 0, 0, 0, 0, 0, 0, 0, 0}},
      {DateValidationEngine::getSubstitutions_YYYY1, {0, 19, 43, 0, 0, 0, 0, 0, 0, 0}},
      {DateValidationEngine::getSubstitutions_YYYY2, {40, 0, 0, 0, 0, 0, 0, 0, 0, 22}}};
  for (const auto& [table, expected] : keysPerDigit) {
    std::vector<int> counts(10);
    for (const auto& [misread, digit] : table()) {
      EXPECT_TRUE(std::isalnum(misread)) << static_cast<int>(misread);
      // at throws on an index beyond 9, so a substitute that is no digit fails the test instead of
      // writing outside the counts.
      ++counts.at(digit - L'0');
    }
    EXPECT_EQ(counts, expected);
  }
}

TEST(MonthConventions, OnlyTheFirstBilingualMonthOfAValueIsShortened) {
  // The second name is cut to three letters, the length the bilingual formats expect behind the
  // slash.
  EXPECT_EQ(shortenBilingualMonths(L"12 AUG/AOUT 1980"), L"12 AUG/AUG 1980");
  // Both forms occur; the earlier row of the table wins and the other stays as printed.
  EXPECT_EQ(shortenBilingualMonths(L"JAN/JANV FEB/FEVR"), L"JAN/JAN FEB/FEVR");
  // Only one row of the table is applied, but to each place where its form occurs.
  EXPECT_EQ(shortenBilingualMonths(L"SEP/SEPT SEP/SEPT"), L"SEP/SEP SEP/SEP");
  EXPECT_EQ(shortenBilingualMonths(L"12 JUN 1980"), L"12 JUN 1980");
}

}  // namespace
}  // namespace tavex::vel::validation
