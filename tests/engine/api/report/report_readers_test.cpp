/*
 * Runs sample glyphs and reports through the glyph conversion, the JSON text line reader, the XML
 * writer and the copying of found corners and sides, and compares the results with exact literals.
 * The glyph and line readers move the caller's view past what they have read, so the tests check
 * what is left of it as well as the values. The XML tests share a fixture with one image and one
 * report; a test may replace the report before it calls write, which leaves the result in xml.
 */
#include <gmock/gmock.h>

#include "engine/api/report/glyph_text.h"
#include "engine/api/report/text_lines_reader.h"
#include "tests/engine/api/api_test_support.h"

namespace eqpx {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

TEST(GlyphText, EveryGlyphSurvivesTheRoundTrip) {
  for (const Glyph& glyph : glyph_table()) {
    std::string_view text = glyph.utf8;
    const MarkedCode read = utf8_char_to_glyph(text);
    // The read moves the view on, so an empty view shows that the whole entry was taken as one
    // glyph.
    EXPECT_TRUE(text.empty()) << glyph.utf8;

    // A few rows share their code and mark, and come back as the first of them.
    const String written =
        glyph_text_to_utf8({&read.code, 1}, {&read.mark, 1}, 16, Escaping::kNone);
    text = written;
    const MarkedCode again = utf8_char_to_glyph(text);
    EXPECT_TRUE(text.empty()) << glyph.utf8;
    EXPECT_EQ(again.code, read.code) << glyph.utf8;
  }
  // The second string holds one mark per code: e with its mark becomes é, the quote is escaped for
  // JSON, code 1 leaves nothing behind and \x81 comes out as a space.
  EXPECT_EQ(glyph_text_to_utf8("e\"\x01i\x81", "'&&.&", 16, Escaping::kJson), "é\\\"i ");
  // The room includes the terminator: a, the two bytes of é and a zero byte need 4, so with 3 the
  // é is left out whole, not split.
  EXPECT_EQ(glyph_text_to_utf8("ae", "&'", 3, Escaping::kNone), "a");
}

TEST(TextLinesReader, ReadsLinesAndStopsBehindTheObject) {
  // The brace and the escaped quote within the text must end neither the object nor the string.
  // The reader works on a view of this string, so it has to outlive that view.
  const std::string report =
      json_lines({json_line("mi", "a\\\"b\\n", "é}  G̃\\\"", 6, {{"é}", 2}, {"G̃\\\"", 2}}),
                  json_line("??", "", "", 0, {70, {"", 0}})}) +
      "rest";
  std::string_view text = report;
  text_line_list_type list;
  ASSERT_OK(read_text_lines_json(text, list));
  EXPECT_EQ(text, "rest");
  ASSERT_EQ(list.lines.size(), 2u);

  const text_line_type& line = list.lines[0];
  EXPECT_EQ(line.kind, LineKind::kMicr);
  EXPECT_TRUE(line.inverted);
  EXPECT_EQ(line.corners.bottom_right.x, 300);
  EXPECT_EQ(line.label, "a\"b\n");
  EXPECT_EQ(line.field_template, "1:1[\"]");
  EXPECT_EQ(line.net_index, 6);
  // Accents go to char_marks, so the text keeps one byte per glyph: six here, the length given to
  // json_line.
  EXPECT_EQ(line.text, "e}  G\"");
  EXPECT_EQ(line.char_marks[4], '~');
  EXPECT_THAT(line.char_conf, testing::ElementsAre(0.9, 0.9, 0.9, 0.9, 0.9, 0.4));
  // Offsets count glyphs, not UTF-8 bytes: two for the first word and two spaces make 4.
  EXPECT_EQ(line.words.at(1).text_offset, 4);
  EXPECT_EQ(list.lines[1].kind, LineKind::kUnknown);
  // Of the 70 words in the report 64 are kept; the surplus is dropped without an error.
  EXPECT_EQ(list.lines[1].words.size(), 64u);
}

TEST(TextLinesReader, RefusesWhatExceedsItsBounds) {
  const std::string sound = json_line("MP", "", "ab", 2, {{"ab", 2}});
  // Swaps the first occurrence of a piece. If json_line no longer wrote that piece,
  // std::string::replace would throw, so a case can't quietly test an unchanged line.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    return std::string(sound).replace(sound.find(from), from.size(), to);
  };
  for (const std::string& line : {
           // In order: three glyphs for a length of 2, a negative length, a text of 1024, words of
           // 1 + 2 glyphs in a text of 2, an unknown name, and a template stretched by 8192
           // characters.
           json_line("MP", "", "abc", 2, {}),
           json_line("MP", "", "", -1, {}),
           json_line("MP", "", std::string(1024, 'a'), 1024, {}),
           json_line("MP", "", "ab", 2, {{"a", 1}, {"bc", 2}}),
           replaced("mp_generic", "unknown"),
           replaced("1:1[", std::string(8192, 'x')),
       }) {
    const std::string report = json_lines({line});
    std::string_view text = report;
    text_line_list_type list;
    EXPECT_EQ(read_text_lines_json(text, list), Status::kMetadataFormat) << line.substr(0, 300);
  }
}

class InterchangeXml : public ApiTest {
 protected:
  // The capacity goes in as the buffer's size and comes back as the count of what was written,
  // which is checked on failure too.
  int write(int capacity, int machine_print = 1, int hand_print = 0) {
    std::vector<char> buffer(capacity);
    const int status =
        EQPX_CreateZEPL(buffer.data(), &capacity, nullptr, "c:\\in\\a&b.jpg", report.c_str(),
                        nullptr, image.record(), machine_print, hand_print);
    xml = buffer.data();
    EXPECT_EQ(capacity, count_of(xml));
    return status;
  }

  // Written to the file `path`, or beside the image file `name`.
  int write_for(const std::string& name, const char* path = nullptr) const {
    // Without a buffer the XML goes to a file; a null path lets the call derive the name from the
    // image's.
    return EQPX_CreateZEPL(nullptr, nullptr, path, path_of(name).c_str(), report.c_str(), nullptr,
                           image.record(), 1, 0);
  }

  const Image image = make_image({200, 100});
  // One line per kind, so that the two print flags can be told apart: the UK line must show up
  // under neither.
  std::string report = json_lines({json_line("MP", "\\\"<", "<é >", 4, {{"<é", 2}, {">", 1}}),
                                   json_line("HP", "", "", 0, {{"", 0}}),
                                   json_line("UK", "never", "", 0, {{"", 0}})});
  std::string xml;
};

TEST_F(InterchangeXml, HasAnElementPerWordAndAFieldPerLabel) {
  ASSERT_EQ(write(2000), 0);
  EXPECT_EQ(xml, R"(<?xml version="1.0" encoding="utf-8"?>
<Document npages="1" version="2" encrypted="false">
<Pages>
<Pag id="0" wd="200" ht="100"><Img vs="0" im="a&amp;b.jpg"/></Pag>
</Pages>
<Metadata>
</Metadata>
<Elements>
<Elm id="0" pg="0" rt="[0,20-199,50]">&lt;é</Elm>
<Elm id="1" pg="0" rt="[0,20-199,50]">></Elm>
</Elements>
<Fields>
<Fld id="0" pg="0" rt="[0,20-199,50]" lb="&quot;&lt;" cf="@@@@H@CO">&lt;é ></Fld>
</Fields>
<Tables>
</Tables>
</Document>
)");
  ASSERT_EQ(write(2000, 0, 1), 0);
  // With the flags swapped just the HP line is left, and numbering restarts at 0. Its label is
  // empty, so no field is written.
  EXPECT_THAT(xml,
              HasSubstr("<Elements>\n<Elm id=\"0\" pg=\"0\" rt=\"[0,20-199,50]\">0</Elm>\n</"));
  EXPECT_THAT(xml, Not(HasSubstr("<Fld ")));
}

TEST_F(InterchangeXml, LeavesOutPiecesThatDoNotFit) {
  report = "{}";
  // The XML declaration takes 39 characters with its line break and a terminator besides, so it is
  // skipped, while shorter pieces behind it still go in. After the 34 characters kept, the 9 of
  // the Fields tag would not fit.
  EXPECT_EQ(write(39), -7);
  EXPECT_EQ(xml, "<Metadata>\n</Metadata>\n<Elements>\n");
}

TEST_F(InterchangeXml, GoesToFiles) {
  // The folder's name has dots too.
  for (const char* name : {"page.jpg", "page"}) {
    ASSERT_EQ(write_for(name), 0);
    EXPECT_THAT(read_file(path_of("page.zepl")), EndsWith("</Document>\n")) << name;
    // Without this the second name could pass on the file that the first one left.
    std::filesystem::remove(path_of("page.zepl"));
  }
  EXPECT_EQ(write_for("missing/page.jpg"), -2);
}

TEST_F(InterchangeXml, TellsAFileThatDoesNotFit) {
  const std::string full = memory_device("full");
  if (full.empty()) GTEST_SKIP() << "no memory device that a test may fill here";
  // A write that fails has its own status, apart from the -2 for a file in a missing folder.
  EXPECT_EQ(write_for("page.jpg", full.c_str()), -11);
}

using FoundPage = ApiTest;

TEST_F(FoundPage, IsCopiedFromBothFormsOfReport) {
  const char* const text =
      "Side 1 tetragon corners:\nTL: x, y    12.5000   -2.0000;       TR: x, y 3 4;\n"
      "BL: x, y 5 6;       BR: x, y 7 8;\nSide 1 tetragon sides:\n"
      "Left:   1 2 3 4\nRight:  5 6 7 8\nTop:    9 10 11 12\nBottom: 13 14 15 16\n";
  // The 99 ahead of the marker must be passed over: values are taken from behind the marker.
  const char* const json =
      R"("TLx": 99, "Page Detection": "TLx":    12.5000, "TLy": -2, "TRx": 3, "TRy": 4, "BLx": 5, )"
      R"("BLy": 6, "BRx": 7, "BRy": 8 "Left":   { "a": 1, "b": 2, "c": 3, "d": 4 }, )"
      R"("Right":  { "a": 5, "b": 6, "c": 7, "d": 8 }, "Top":    { "a": 9, "b": 10, "c": 11, )"
      R"("d": 12 }, "Bottom": { "a": 13, "b": 14, "c": 15, "d": 16 })";
  std::string sides = "_S_";
  // Each number fills 16 columns: 6 + 1 + 9 characters below ten, 5 + 2 + 9 from ten on.
  for (int i = 1; i <= 16; ++i)
    sides += (i < 10 ? "      " : "     ") + std::to_string(i) + ".00000000,";
  sides.pop_back();

  for (const auto& [format, report, marker] :
       {std::tuple("Metadata_EQPX_SDK_2.0_Format", text, "Side 1"),
        std::tuple("Metadata_EQPX_SDK_2.0_JSON_Format", json, "Page Detection")}) {
    // Must start as an empty string, because the sides are appended behind the corners. Together
    // they take 364 characters and a terminator.
    char out[400] = "";
    EXPECT_EQ(EQPX_CopyFoundCornersDataEx(format, report, marker, "_C_", out), 0);
    EXPECT_EQ(EQPX_CopyFoundTetragonSidesDataEx(format, report, marker, "_S_", out), 0);
    EXPECT_EQ(out,
              "_C_   12.5000,   -2.0000,    3.0000,    4.0000,    5.0000,    6.0000,    7.0000,"
              "    8.0000" +
                  sides);
  }
  char out[400] = "";
  EXPECT_EQ(EQPX_CopyFoundTetragonSidesData(text, "Side 2", "_S_", out), 0);
  // The marker is found, but just the sides follow it, so the call fails with its prefix already
  // written.
  EXPECT_EQ(EQPX_CopyFoundCornersData(text, "tetragon sides", "_C_", out), -88);
  EXPECT_STREQ(out, "_C_");
}

}  // namespace
}  // namespace eqpx
