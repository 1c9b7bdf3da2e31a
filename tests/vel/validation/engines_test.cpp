/*
 * Runs validation engines on small documents written as text and compares the fields and the
 * verdict they leave. The sets of keys below are working sections that a case overrides in part,
 * and expectRuns gives each case a new engine, so no state passes between cases. Tests that need
 * several sections, an image, a table or repeated runs build their engine by hand.
 */
#include <opencv2/core/mat.hpp>
#include <set>

#include "tests/support/temp_folder.h"
#include "tests/vel/validation/fixtures.h"
#include "vel/validation/engines/constant_validation_engine.h"
#include "vel/validation/engines/copy_validation_engine.h"
#include "vel/validation/engines/list_validation_engine.h"
#include "vel/validation/engines/regex_validation_engine.h"
#include "vel/validation/engines/selection_validation_engine.h"
#include "vel/validation/multi_validation_engine.h"
#include "vel/validation/telecode/telecode_table.h"
#include "vel/validation/telecode/telecode_validation_engine.h"

namespace tavex::vel::validation {
namespace {

const Keys kConstant = {
    {"EngineType", "ConstantValidationEngine"}, {"ConstantValue", "X"}, {"AddMissingFields", "no"}};
// Patterns and replacements pair up by position. The first pair turns 12-34 into 34/12; under the
// second a field keeps just the text that matched, 123 out of xy123zw.
const Keys kRegex = {{"EngineType", "RegexValidationEngine"},
                     {"Regexes", {"([0-9]+)-([0-9]+)", "[0-9]+"}},
                     {"Replacements", {"$2/$1", ""}}};
// Match and output values pair up by position. The threshold is exactly what one wrong character
// in five scores, so klmno still passes at 1 - 1/5.
const Keys kList = {{"EngineType", "ListValidationEngine"},
                    {"IsCaseSensitive", "no"},
                    {"AllowTrailingMatch", "no"},
                    {"CharMatchThreshold", "0.8"},
                    {"MatchValues", {"KLMNP", "klmnq", "Été"}},
                    {"OutputValues", {"first", "second", ""}},
                    {"AddFieldIfMissing", "no"}};
const Keys kSelection = {{"EngineType", "SelectionValidationEngine"},
                         {"OutLabels", {"B", "D"}},
                         {"AddMissingFields", "yes"}};
// Labels and meanings pair up by position, and case counts in a meaning: no expected result has a
// field for Other, whose meaning is Full and not full.
const Keys kTelecode = {{"EngineType", "ChineseTraditionalTelecodeValidationEngine"},
                        {"OutLabels", {"A", "L", "F", "Other"}},
                        {"OutLabelMeanings", {"full", "last", "first", "Full"}},
                        {"AddMissingFields", "yes"}};
const Keys kIntoB = {{"OutLabels", {"B"}}};

Keys multiOf(Texts sections) {
  return {{"EngineType", "MultiValidationEngine"}, {"ValidationEngines", std::move(sections)}};
}

TEST(ValidationEngine, RefusesBadSections) {
  expectRefusals<ConstantValidationEngine>(
      kConstant, {{{{"EngineType", "constantvalidationengine"}}, "Bad validation engine type"},
                  {{{"OutLabels", {"A", "B"}}},
                   "ConstantValidationEngine: Input and output label size must match"},
                  {{{"Debug", "yes"}}, "[03004]"}});
  expectRefusals<RegexValidationEngine>(
      kRegex, {{{{"Replacements", {""}}}, "Regex and replacements size must match"}});
  expectRefusals<ListValidationEngine>(
      kList, {{{{"MatchValues", Texts()}}, "No match values specified"},
              {{{"OutputValues", {"a"}}}, "Match values and output values size must match"}});
  expectRefusals<ChineseTraditionalTelecodeValidationEngine>(
      kTelecode, {{{{"InLabels", {"A", "B"}}}, "Must have 1 input label"},
                  {kIntoB, "Output labels and mappings must have equal size"}});
}

TEST(ConstantValidationEngine, WritesItsValue) {
  // The consistency pass leaves the field alone, so the new engine still reports invalid.
  // CanValidate must say yes: with true the value is written but the verdict stays invalid. Two A
  // fields give two new B fields. In the last case Z has no field and none may be added, so
  // writing A is not enough.
  expectRuns<ConstantValidationEngine>(
      kConstant,
      {{{}, {"A=a"}, {"A=X@1"}, kValid},
       {{}, {"A=a"}, {"A=a"}, kInvalid, true},
       {{{"CanValidate", "true"}}, {"A=a"}, {"A=X@1"}, kInvalid},
       {kIntoB, {"A=a", "A=b"}, {"A=a", "A=b", "B=X@1", "B=X@1"}, kValid},
       {{{"AddMissingFields", "yes"}}, {}, {"A=X@1"}, kValid},
       {{{"InLabels", {"Z", "A"}}, {"OutLabels", {"Z", "A"}}}, {"A=a"}, {"A=X@1"}, kInvalid}});
}

TEST(CopyValidationEngine, CopiesOnlyASingleInput) {
  // The confidence is copied with the value, into both B fields if there are two. With two A
  // fields nothing is copied and the verdict is invalid, but having no B to write to, or no A to
  // read, is still valid.
  expectRuns<CopyValidationEngine>(
      over(kIntoB, {{"EngineType", "CopyValidationEngine"}, {"AddMissingFields", "yes"}}),
      {{{}, {"A=a@0.7"}, {"A=a@0.7", "B=a@0.7"}, kValid},
       {{}, {"B=1", "A=a@0.7", "B=2"}, {"B=a@0.7", "A=a@0.7", "B=a@0.7"}, kValid},
       {{}, {"A=a", "A=b"}, {"A=a", "A=b"}, kInvalid},
       {{{"AddMissingFields", "no"}}, {"A=a"}, {"A=a"}, kValid},
       {{{"OutLabels", {"A"}}}, {}, {}, kValid}});
}

TEST(ListValidationEngine, MatchesExactlyByEndingOrByDistance) {
  // KLMNQ takes its exact match although KLMNP, listed first, scores 0.8 too; klmno scores 0.8
  // against both, and the first listed wins. An empty value stays unmatched even at threshold 0. A
  // trailing match needs the field to end with a listed value, so té does not pass. A field
  // already at 0.95 passes as it is, unless an enabled consistency check sets it to -1. In the
  // last case both A fields write to one B, and the second decides.
  expectRuns<ListValidationEngine>(
      kList,
      {{{},
        {"A=KLMNQ", "A=ÉTÉ", "A=klmno"},
        {"A=second@0.95", "A=Été@0.95", "A=first@0.95"},
        kValid},
       {{{"CharMatchThreshold", "0.81"}}, {"A=KLMNO"}, {"A=KLMNO"}, kInvalid},
       {{{"CharMatchThreshold", "0"}}, {"A=", "A=e"}, {"A=", "A=Été@0.95"}, kInvalid},
       {{{"IsCaseSensitive", "yes"}}, {"A=klmnp"}, {"A=second@0.95"}, kValid},
       {{{"AllowTrailingMatch", "yes"}}, {"A=un été", "A=té"}, {"A=Été@0.95", "A=té"}, kInvalid},
       {{}, {"A=?@0.95"}, {"A=?@0.95"}, kValid},
       {{{"IsConsistencyCheck", "yes"}}, {"A=?@0.95"}, {"A=?@-1"}, kInvalid, true},
       {{{"AddFieldIfMissing", "yes"}}, {}, {"A=first@0.95"}, kValid},
       {kIntoB, {"A=klmnp@1"}, {"A=klmnp@1", "B=first@0.95"}, kValid},
       // An output that exists is checked like a new one.
       {kIntoB, {"A=klmnp", "A=?"}, {"A=klmnp", "A=?", "B=?@-1"}, kInvalid}});
}

TEST(RegexValidationEngine, TheFirstPatternThatOccursDecides) {
  // The result drops the text around the match. The replacement works on the matched text alone: é
  // matches because b follows, but in é by itself the lookahead fails, so Z is not put in. The
  // malformed second pattern does not matter there, because the first one decides.
  expectRuns<RegexValidationEngine>(
      kRegex, {{{}, {"A=7 x12-34y", "A=xy123zw"}, {"A=34/12@0.95", "A=123@0.95"}, kValid},
               {{}, {"A=abc", "A=abc@0.95"}, {"A=abc", "A=abc@0.95"}, kInvalid},
               {{{"CanValidate", "no"}}, {"A=a1"}, {"A=1"}, kInvalid},
               {kIntoB, {"A=a1", "B=old"}, {"A=a1", "B=old", "B=1@0.95"}, kValid},
               {{{"IsConsistencyCheck", "yes"}}, {"A=abc@0.95"}, {"A=abc@-1"}, kInvalid, true},
               {{{"Regexes", {"é(?=b)", "("}}, {"Replacements", {"Z", ""}}},
                {"A=xéby"},
                {"A=é@0.95"},
                kValid}});
}

TEST(RegexValidationEngine, SurvivesVeryLongValues) {
  const std::string letters(100'000, 'x');
  // With no hyphen to find, the first pattern may retry from each digit and give back one at a
  // time, up to 500 x 501 / 2 = 125,250 steps, before the second matches.
  const std::string digits(500, '1');
  expectRuns<RegexValidationEngine>(kRegex,
                                    {{{}, {"A=" + letters + "42"}, {"A=42@0.95"}, kValid},
                                     {{}, {"A=" + digits}, {"A=" + digits + "@0.95"}, kValid}});
  for (const char* pattern : {"^.*$", "((x|y)+)*z", "(?=x*y)", "x*?y"}) {
    const Keys keys = {{"Regexes", {pattern}}, {"Replacements", {""}}};
    EXPECT_THAT(
        [&] {
          expectRuns<RegexValidationEngine>(kRegex, {{keys, {"A=" + letters}}});
        },
        FailsWith("too long"));
  }
}

TEST(SelectionValidationEngine, KeepsListedFieldsAndTheirTableCells) {
  // Case counts in labels, so b goes and B stays. With the second list the document is left whole:
  // A is not removed and B is not added, although AddMissingFields is on.
  expectRuns<SelectionValidationEngine>(
      kSelection, {{{{"AddMissingFields", "no"}}, {"b=1", "B=2"}, {"B=2"}, kInvalid},
                   {{{"OutLabels", {"B", "A9_B8_C7_Z1_Y2_X3"}}}, {"A=1"}, {"A=1"}, kInvalid}});

  SelectionValidationEngine engine;
  engine.initialize(configurationOf({{"S", kSelection}}), L"S");
  Document document = documentOf({"A=1", "B=2", "C=3", "B=4"});
  document.addTable(L"T").addRow(document, {2, 3});
  engine.validate(document, false);
  EXPECT_EQ(fieldsOf(document), Texts({"B=2", "B=4", "D=@0"}));
  // Cells hold positions in the field list. C=3 at 2 was removed, so its cell becomes -1; B=4
  // moved from 3 to 1, and its cell follows.
  EXPECT_THAT(document.getTable(L"T").getRow(0), testing::ElementsAre(-1, 1));
}

TEST(TelecodeValidationEngine, SplitsTheNameAfterItsFirstCode) {
  using Engine = ChineseTraditionalTelecodeValidationEngine;
  // White space is dropped and the rest cut into groups of four. The split goes by codes, not
  // characters: 0018 has no character, yet it uses up the last name and leaves L empty. A group is
  // read as a number up to its first other character, so 12AB is 12 and +001 is 1, while -001,
  // ABCD and 9999 give nothing.
  expectRuns<Engine>(
      kTelecode, {{{}, {"A=7115 17 28\n0948"}, {"A=陳張國", "L=陳", "F=張國"}, kValid},
                  {{}, {"A=0018 1728"}, {"A=張", "L=", "F=張"}, kValid},
                  {{{"AddMissingFields", "no"}}, {"A=12AB-001+001ABCD9999"}, {"A=丕一"}, kValid},
                  {{}, {"A= "}, {"A= "}, kValid},
                  {{}, {"A=0001", "A=0002"}, {"A=0001", "A=0002"}, kInvalid}});
  EXPECT_THAT(
      [] {
        expectRuns<Engine>(kTelecode, {{{}, {"A=00010"}}});
      },
      FailsWith("Telecode length must be multiple of 4"));
}

TEST(TelecodeTable, HoldsEachCharacterOnce) {
  const std::map<int, wchar_t> known = {
      {1, L'一'},    {2, L'丁'},    {3, L'七'},    {8, L'不'},    {12, L'丕'},   {22, L'中'},
      {52, L'亂'},   {53, L'氹'},   {491, L'劉'},  {702, L'吳'},  {948, L'國'},  {1728, L'張'},
      {2621, L'李'}, {2639, L'東'}, {2651, L'林'}, {3029, L'毛'}, {3419, L'澤'}, {3769, L'王'},
      {7115, L'陳'}, {7806, L'黃'}, {7902, L'龥'}, {8002, L'丌'}, {9798, L'鰹'}};
  for (const auto& [code, character] : known) EXPECT_EQ(telecodeCharacter(code), character) << code;
  for (int code :
       {0, 18, 26, 28, 32, 43, 58, 66, 70, 85, 205, 233, 274, 359, 371, 7903, 8001, 9799}) {
    EXPECT_FALSE(telecodeCharacter(code)) << code;
  }

  std::set<wchar_t> characters;
  for (int code = 0; code < 10'000; ++code) {
    if (const auto character = telecodeCharacter(code)) {
      // Inserting a character that is already in the set reports false, so a character with two
      // codes fails here and names the second.
      EXPECT_TRUE(characters.insert(*character).second) << code;
    }
  }
  EXPECT_NEAR(characters.size(), 8945, 50);
  EXPECT_EQ(*characters.rbegin(), L'\u9FA5');
}

TEST(MultiValidationEngine, StopsAtTheFirstValidEngine) {
  MultiValidationEngine engine;
  engine.initialize(configurationOf({{"M", multiOf({"R", "K"})}, {"R", kRegex}, {"K", kConstant}}),
                    L"M");

  Document document = documentOf({"A=abc", "FullName=MR MR X", "FullName=MR Y"});
  engine.validate(document, cv::Mat(2, 2, CV_8UC4), false);
  // The regex engine finds no digits in abc, so the constant engine gets its turn and writes X. A
  // doubled MR at the start of FullName loses one.
  EXPECT_EQ(fieldsOf(document), Texts({"A=X@1", "FullName=MR X", "FullName=MR Y"}));

  document = documentOf({"A=a1"});
  engine.validate(document, false);
  EXPECT_EQ(fieldsOf(document), Texts({"A=1@0.95"}));

  // An engine that sits out the consistency pass still answers with its last verdict.
  document = documentOf({});
  engine.validate(document, true);
  EXPECT_TRUE(engine.getIsValid());
  // An ordinary pass on the same empty document finds no A, so the true above was left over from
  // the run before.
  engine.validate(document, false);
  EXPECT_FALSE(engine.getIsValid());
}

TEST(MultiValidationEngine, SkipsOverriddenAndUnknownTypesAtAnyDepth) {
  const test_support::TempFolder folder;
  const Keys debug = {{"Debug", "yes"}, {"DebugFile", folder.file("déboguer.txt")}};
  MultiValidationEngine engine;
  // Lists the types that may run, and must be set before initialize, which does the skipping. It
  // reaches nested engines: K inside N is skipped, while U is listed but has a type that is not
  // supported.
  engine.setEngineTypesOverride({L"RegexValidationEngine", L"Étrange"});
  engine.initialize(configurationOf({{"M", over(debug, multiOf({"U", "N"}))},
                                     {"N", over(debug, multiOf({"K", "R"}))},
                                     {"U", {{"EngineType", "Étrange"}}},
                                     {"K", kConstant},
                                     {"R", over(debug, kRegex)}}),
                    L"M");
  Document document = documentOf({"A=é"});
  engine.validate(document, false);

  EXPECT_EQ(
      Io::readWholeTextFile(folder.file("déboguer.txt")),
      "(MultiValidationEngine) M:\tInitializing\n"
      "(MultiValidationEngine) M:\tSkipping unsupported engine type [Étrange]\n"
      "(MultiValidationEngine) N:\tInitializing\n"
      "(MultiValidationEngine) N:\tSkipping overridden engine type [ConstantValidationEngine]\n"
      "(RegexValidationEngine) R:\tInitializing\n"
      "(MultiValidationEngine) M:\tValidating document (no image)\n"
      "(MultiValidationEngine) N:\tValidating document (no image)\n"
      "(RegexValidationEngine) R:\tValidating document\n"
      "(RegexValidationEngine) R:\tValidating field [A] with value [é]\n"
      "(RegexValidationEngine) R:\t  No Match\n"
      "(RegexValidationEngine) R:\tValidation fails\n"
      "(MultiValidationEngine) N:\tValidation fails\n"
      "(MultiValidationEngine) M:\tValidation fails\n");
}

TEST(MultiValidationEngine, RefusesACycleButNotARepeat) {
  const Configuration configuration = configurationOf({{"Twice", multiOf({"Leaf", "Leaf"})},
                                                       {"Leaf", multiOf({})},
                                                       {"P", multiOf({"Q"})},
                                                       {"Q", multiOf({"P"})}});
  MultiValidationEngine engine;
  // Naming Leaf twice side by side is allowed; a section that contains itself is refused, as P
  // does through Q.
  engine.initialize(configuration, L"Twice");
  EXPECT_THAT([&] { engine.initialize(configuration, L"P"); }, FailsWith("Section [P]"));
}

}  // namespace
}  // namespace tavex::vel::validation
