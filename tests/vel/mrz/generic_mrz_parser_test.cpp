#include "vel/mrz/generic_mrz_parser.h"

#include <gmock/gmock.h>

#include <gtest/gtest.h>
#include <algorithm>

#include "vel/configuration/configuration_writer.h"
#include "vel/mrz/countries.h"

namespace tavex::vel::mrz {
namespace {

using testing::ElementsAre;
using Texts = std::vector<std::wstring>;

struct LineLayout {
  Texts positions;
  Texts types = Texts(positions.size(), L"Alphabet");
  std::vector<Texts> composites = {};
};

// One line under the section "P", whose fields are named "A", "B" and so on.
configuration::Configuration configurationOf(const LineLayout& line) {
  Texts names;
  while (names.size() < line.positions.size()) names.emplace_back(1, L'A' + names.size());
  configuration::ConfigurationWriter writer;
  writer.beginSection(L"P").integer(L"NumberLines", 1).integer(L"NumberCharacters", 30);
  writer.list(L"FieldNames0", names).list(L"FieldType0", line.types);
  writer.list(L"FieldPosition0", line.positions);
  for (size_t i = 0; i < line.composites.size(); ++i) {
    writer.list(L"CompositeCheckSum" + std::to_wstring(i), line.composites[i]);
  }
  return writer.build();
}

GenericMRZParser parsed(const LineLayout& layout, const Texts& lines) {
  GenericMRZParser parser(lines);
  parser.initialize(configurationOf(layout), L"P");
  parser.parse(1);
  return parser;
}

TEST(MrzRules, ComputeCheckDigitsAndRepairLetters) {
  for (const auto& [text, digit] :
       {std::pair(L"AB12<", 8), {L"ab12<", 5}, {L"L898902C3", 6}, {L"1", 7}, {L"", 0}}) {
    EXPECT_EQ(MRZParserCommon::CheckDigit(text), digit);
  }
  EXPECT_EQ(MRZParserCommon::correctDigitsOCRError(L"I2O4S6iosB<"), L"120456i05B<");
}

// Of the codes that ISO 3166-1 withdrew, those of the further table are known (the Netherlands
// Antilles, the Neutral Zone, Zaire) and no other: not Yugoslavia, Serbia and Montenegro or Burma.
TEST(MrzRules, KnowCountriesByTheirExactCodes) {
  for (const wchar_t* code :
       {L"DE", L"DEU", L"D", L"XXA", L"SSD", L"ROM", L"ANT", L"NTZ", L"ZAR"}) {
    EXPECT_TRUE(MRZParserCommon::checkCountryValid(code)) << code;
  }
  for (const wchar_t* code : {L"", L"deu", L"D<<", L"EUE", L"WWW", L"YUG", L"SCG", L"BUR"}) {
    EXPECT_FALSE(MRZParserCommon::checkCountryValid(code)) << code;
  }
  const auto distinct = [](auto table) {
    std::ranges::sort(table);
    return std::ranges::adjacent_find(table) == table.end();
  };
  EXPECT_TRUE(distinct(MRZParserCommon::CountryCodes2));
  EXPECT_TRUE(distinct(MRZParserCommon::CountryCodes3));
  EXPECT_TRUE(std::ranges::all_of(MRZParserCommon::CountryCodes2,
                                  [](const std::wstring& code) { return code.size() == 2; }));
  EXPECT_TRUE(std::ranges::is_sorted(MRZParserCommon::CountryCodes3));
  for (const wchar_t* code : {L"BQ", L"CW", L"SX", L"SS"}) {
    EXPECT_EQ(std::ranges::count(MRZParserCommon::CountryCodes2, code), 1) << code;
  }
  EXPECT_EQ(MRZParserCommon::CountryCodes3E[2], L"D");
  EXPECT_TRUE(countryName(L"CIV") == L"Côte d'Ivoire");
  EXPECT_TRUE(countryName(L"TWN") == L"Taiwan, Province of China");
  EXPECT_TRUE(countryName(L"WWW") == L"World Wide");
  EXPECT_FALSE(countryName(L"D") || countryName(L"DE"));
}

TEST(MrzLayout, ASecondLoadReplacesTheCheckTables) {
  const auto configuration = configurationOf({{L" 0 , 4 ", L"4,1x", L"5,1"},
                                              {L"Digits", L"CheckSum", L"CompositeCheckSum"},
                                              {{L"B", L"Absent", L"A"}}});
  MRZParserConfiguration layout;
  layout.load(configuration, L"P");
  layout.load(configuration, L"P");
  EXPECT_THAT(layout.textFields.fieldPositions[0],
              ElementsAre(FieldSpan{0, 4}, FieldSpan{4, 1}, FieldSpan{5, 1}));
  EXPECT_THAT(layout.textFields.checkSumLocations, ElementsAre(FieldLocation{0, 1}));
  EXPECT_THAT(layout.textFields.compositeCheckSumComponents,
              ElementsAre(ElementsAre(FieldLocation{0, 1}, FieldLocation{0, 0})));
}

TEST(MrzLayout, RefusesWhatCannotBeParsedBy) {
  const std::pair<LineLayout, const char*> cases[] = {
      {{{L"5"}}, "position error"},
      {{{L"1,2,3"}}, "position error"},
      {{{L"5,"}}, "convert string to integer error"},
      {{{L"0,1"}, {L"CheckSum"}}, "no field before it"},
      {{{L"0,1"}, {L"Digits", L"CheckSum"}}, "differ in length"},
      {{{L"0,1"}, {L"CompositeCheckSum"}}, "[03004]"},
  };
  for (const auto& [layout, message] : cases) {
    const auto configuration = configurationOf(layout);
    EXPECT_THAT([&] { MRZParserConfiguration().load(configuration, L"P"); },
                testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(message)));
  }
}

TEST(MrzLayout, SplitsTrimsAndReadsNumbers) {
  using Pieces = std::vector<std::wstring>;
  EXPECT_EQ(MRZParserConfiguration::split(L"a,,b", L","), (Pieces{L"a", L"", L"b"}));
  EXPECT_EQ(MRZParserConfiguration::split(L"a,", L","), (Pieces{L"a", L""}));
  EXPECT_EQ(MRZParserConfiguration::split(L"", L","), (Pieces{L""}));
  EXPECT_EQ(MRZParserConfiguration::split(L"a,b", L""), (Pieces{L"a,b"}));
  EXPECT_EQ(MRZParserConfiguration::trim(L"  5 \t "), L"5 \t");
  EXPECT_EQ(MRZParserConfiguration::trim(L"   "), L"");
  EXPECT_EQ(MRZParserConfiguration::string2i(L" -12x"), -12);
  EXPECT_THROW(MRZParserConfiguration::string2i(L"x1"), std::runtime_error);
}

TEST(GenericMrzParser, CutsFixedOpenEndedAndFloatingFields) {
  const struct {
    Texts positions;
    std::wstring line;
    Texts values;
  } cases[] = {
      {{L"0,-2", L"-1,-1", L"-1,-2"}, L"DE<LA<<ANNA<EVA<LI<<<", {L"DE LA", L"ANNA", L"EVA LI"}},
      {{L"0,-2", L"-1,-1"}, L"<<B", {L"", L"B"}},
      {{L"0,-2", L"-1,-1"}, L"ABC", {L"ABC", L""}},
      {{L"1,9", L"3,1", L"-1,2", L"2,2147483647"}, L"ABC", {L"BC", L"", L"", L"C"}},
      {{L"-1,-1", L"0,-2147483648"}, L"A<C", {L"C", L"A<C"}},
      // A name ends where the next placed field begins, and leaves that field's fillers alone.
      {{L"0,-2", L"-1,-2", L"4,3"}, L"AB<C<<1", {L"AB C", L"", L"<<1"}},
      {{L"1,-3", L"2,1"}, L"ABC", {L"B", L"C"}},
      {{L"3,-1", L"-1,-1", L"1,1"}, L"ABCD<EF", {L"D", L"", L"B"}},
      {{L"0,2", L"-1,-1"}, L"", {L"", L""}},
  };
  for (const auto& [positions, line, values] : cases) {
    EXPECT_EQ(parsed({positions}, {line}).fieldValues[0], values);
  }
}

TEST(GenericMrzParser, RepairsDigitsOnlyUnderACheckDigit) {
  const LineLayout layout = {{L"0,4", L"4,1", L"5,2", L"7,1", L"8,2"},
                             {L"Digits", L"CheckSum", L"Alphabet", L"CheckSum", L"Date"}};
  const GenericMRZParser parser = parsed(layout, {L"I2O41IO7IO"});
  EXPECT_THAT(parser.mrzLines, ElementsAre(L"12041IO7IO"));
  EXPECT_TRUE(parser.validateChecksum({0, 0}));
  EXPECT_FALSE(parser.validateChecksum({0, 2}));
  EXPECT_FALSE(parser.validateChecksum({0, 4}));

  EXPECT_EQ(parsed(layout, {}).fieldValues[0], Texts(5));
}

TEST(GenericMrzParser, TheFirstFailingCompositeEndsTheCheck) {
  const LineLayout layout = {{L"0,1", L"1,1", L"2,1", L"3,1"},
                             {L"Alphabet", L"CompositeCheckSum", L"Alphabet", L"CompositeCheckSum"},
                             {{L"A"}, {L"C"}}};
  const struct {
    std::wstring line;
    bool holds;
    float first, second;
  } cases[] = {
      {L"1724", true, 0.99f, 0.99f}, {L"1725", false, 0.99f, 0.2f}, {L"1824", false, 0.2f, 0.2f}};
  for (const auto& [line, holds, first, second] : cases) {
    const GenericMRZParser parser = parsed(layout, {line});
    document::Document result = parser.getDocument({L"A", L"C"});
    EXPECT_EQ(parser.validateCompositeChecksum(result), holds);
    EXPECT_EQ(result.getField(0).getConfidence(), first);
    EXPECT_EQ(result.getField(1).getConfidence(), second);
  }
}

TEST(GenericMrzParser, APassingCompositeLeavesAFailedOwnCheckDigitAlone) {
  // "A" has a digit of its own; "C" has none. The composite covers both.
  const LineLayout layout = {{L"0,2", L"2,1", L"3,1", L"4,1"},
                             {L"Digits", L"CheckSum", L"Alphabet", L"CompositeCheckSum"},
                             {{L"C", L"A", L"B"}}};
  const struct {
    std::wstring line;  // The composite holds on both.
    float own;
    bool ownChecksHold;
  } cases[] = {{L"149X1", 0.99f, true}, {L"219X1", 0.2f, false}};
  for (const auto& [line, own, ownChecksHold] : cases) {
    const GenericMRZParser parser = parsed(layout, {line});
    document::Document result = parser.getDocument({L"A", L"C"});
    EXPECT_TRUE(parser.validateCompositeChecksum(result)) << line;
    EXPECT_EQ(result.getField(0).getConfidence(), own) << line;
    EXPECT_EQ(result.getField(1).getConfidence(), 0.99f) << line;
    EXPECT_EQ(parser.ownChecksHold(result), ownChecksHold) << line;
  }
}

}  // namespace
}  // namespace tavex::vel::mrz
