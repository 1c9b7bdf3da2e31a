/*
 * Checks writing a document to XML and reading it back, the older export format, and storage of
 * documents and page images in SQLite. One sample document and its exact text serve most tests:
 * written output is compared byte for byte, and damaged input is made by swapping one piece of
 * that text. The store tests share a fixture with its own database file and look at what remains
 * after a failure. A refused input or statement has to surface as a std::runtime_error.
 */
#include "vel/document/storage/serializer.h"

#include <unistd.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "jnx/sqlite/sqlite_wrapper.h"
#include "jnx/utilities/io.h"
#include "tests/vel/document/fixtures.h"

namespace tavex::vel::document {
namespace {

using jnx::utilities::Io;
using ::testing::ElementsAre;

// Page 0 is unfilled and the first field lies on no page.
Document sample() {
  Document document;
  document.addPage(1, 800, 600).setPageImageFileName("a&b.png", 1);
  document.setMetadata(L" key", L"é");
  document.addElement(1, kBox, L"<\"Łódź's\">");
  document.addField(-1, {}, L"Note", L"", 1);
  document.addField(1, kBox, L"A&B", L"x", 0.5f);
  document.addTable(L"T").addRow(document, {0, 1, -1});
  return document;
}

// Page 0 is unfilled and has no node, so npages is what preserves the count of two slots. An empty
// table cell is written as Empt, not as a Col with index -1.
constexpr char kSampleXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Document npages="2" version="2" encrypted="false">
<Pages>
<Pag id="1" wd="800" ht="600"><Img vs="1" im="a&amp;b.png"/></Pag>
</Pages>
<Metadata>
<Met nm=" key">é</Met>
</Metadata>
<Elements>
<Elm id="0" pg="1" rt="[10,20-110,40]">&lt;&quot;Łódź&apos;s&quot;&gt;</Elm>
</Elements>
<Fields>
<Fld id="0" pg="-1" rt="[0,0-0,0]" lb="Note" cf="@@@@H@CO"></Fld>
<Fld id="1" pg="1" rt="[10,20-110,40]" lb="A&amp;B" cf="@@@@@@CO">x</Fld>
</Fields>
<Tables>
<Tbl nm="T" rs="1" cs="3">
<Row>
<Col fi="0"></Col>
<Col fi="1"></Col>
<Empt/>
</Row>
</Tbl>
</Tables>
</Document>
)";

std::string write(const Document& document, bool valid_fields_only = false) {
  std::ostringstream out;
  Serializer::serialize(document, valid_fields_only, out);
  return out.str();
}

Document read(const std::string& xml) {
  std::istringstream in(xml);
  return Serializer::deserialize(in);
}

std::string sampleWith(const std::string& old_text, const std::string& new_text) {
  std::string xml = kSampleXml;
  // The first match is replaced, so a pattern has to be long enough to hit the intended place. If
  // it is not found, replace throws std::out_of_range and the test fails visibly.
  return xml.replace(xml.find(old_text), old_text.size(), new_text);
}

std::string temporaryPath(const std::string& name) {
  // The process id keeps test processes that run at the same time from sharing a file.
  return testing::TempDir() + std::to_string(getpid()) + name;
}

TEST(Interchange, RoundTrips) {
  EXPECT_EQ(write(sample()), kSampleXml);
  EXPECT_EQ(read(kSampleXml), sample());
  EXPECT_EQ(read(write({})), Document());
}

TEST(Interchange, TableCellsFollowTheValidFields) {
  const Document document = read(write(sample(), true));
  EXPECT_THAT(fieldTexts(document), ElementsAre(L"A&B=x"));
  // The field on page -1 is left out, so its cell becomes empty and the other field moves from
  // index 1 to 0. Cells written with the old indices would point past the end of the list.
  EXPECT_THAT(document.getTable(L"T").getRow(0), ElementsAre(-1, 0, -1));
}

TEST(Interchange, ReadsVersionOneWithDefaultsIntoReadingOrder) {
  // Without a version attribute the short node names and absent attributes are accepted. Missing
  // pages default to 0, a missing confidence to 1 and a missing cell index to -1.
  const Document document = read(R"(<!--old--><Document>
    <Pages><P wd='100' ht=' 100px' im='a.tif'/></Pages>
    <Elements><E rt="[50,0-90,9]"> second
      </E><E id="1" rt="[0,0-40,9]">first</E></Elements>
    <Fields><F lb="A" rt="[5,5-5,9]"/></Fields>
    <Tables><T nm="T"><Row><Col/><Col fi="7" fi="0"/></Row></T></Tables><Ignored/></Document>)");
  EXPECT_EQ(document.getPage(0).getPageImageFileName(0), "a.tif");
  // The word at 0 stands second in the text but is read as element 0, and the ids follow the new
  // order. White space around the content is trimmed.
  EXPECT_THAT(document.getElements(), ElementsAre(Element(0, 0, {0, 0, 40, 9}, L"first"),
                                                  Element(1, 0, {50, 0, 90, 9}, L"second")));
  // A rectangle without width, from 5 to 5, is read as the zero rectangle.
  EXPECT_THAT(document.getFields(), ElementsAre(Field(0, 0, {}, L"A", L"", 1, 0)));
  // The second cell names its index twice and the later value, 0, counts. Had 7 been taken, it
  // would lie beyond the single field.
  EXPECT_THAT(document.getTable(L"T").getRow(0), ElementsAre(-1, 0));
}

TEST(Interchange, ReadsScrambledContent) {
  const Document document =
      read("<Document encrypted='true'><Pages/><Elements/><Fields><Fld pg='-1' lb='A'>" +
           Io::encrypt("é&") + "</Fld></Fields><Tables/></Document>");
  // The ampersand needs no entity inside the scrambled text, since it is restored only after the
  // markup has been read.
  EXPECT_THAT(fieldTexts(document), ElementsAre(L"A=é&"));
}

TEST(Interchange, NamesEachFault) {
  const struct {
    const char *old_text, *new_text, *error;
  } cases[] = {
      {kSampleXml, " ", "[05012] Expected node 'Document', but no node was available."},
      {"<Img", "x<Img", "[05013] Expected node 'Img', but the node was not of type element."},
      {"version=\"2\"", "", "[05014] Expected node 'Elements', but got 'Metadata'."},
      {"<Empt/>", "x", "[05017]"},
      {"npages", "x", "[05019]"},
      {"wd", "x", "[05020]"},
      {"vs", "x", "[05021]"},
      {"Met nm", "Met x", "[05022]"},
      {"[10,20", "[110,20", "[05023]"},
      {"Elm id", "Elm x", "[05024]"},
      {"Elm id=\"0", "Elm id=\"1", "[05025]"},
      {"lb", "x", "[05026]"},
      {"Fld id=\"1", "Fld id=\"2", "[05027]"},
      {"rs=", "x=", "[05028]"},
      {"fi", "x", "[05029]"},
      {"Empt", "x", "[05030]"},
      {"pg=\"1", "pg=\"0", "[05002]"},
      {"fi=\"1", "fi=\"2", "[05006]"},
      {"&lt;", "&#60;", "XML for document wrong"},
      {"</Document>", "", "unexpected end of data"},
  };
  for (const auto& c : cases) EXPECT_FAILS_WITH(c.error, read(sampleWith(c.old_text, c.new_text)));

  std::istringstream failed(kSampleXml);
  failed.setstate(std::ios::failbit);
  EXPECT_FAILS_WITH("[05018]", Serializer::deserialize(failed));
}

TEST(Interchange, DamagedTextsReadOrRaiseRuntimeErrors) {
  const std::string xml = kSampleXml;
  const std::string markup = "<>/\"'=&;![]-? 09x";
  // The fixed seed produces the same damage on each run, so a failure can be repeated.
  std::mt19937 random(1);
  for (std::size_t length = 0; length < xml.size(); ++length) {
    std::string damaged = xml;
    for (int i = 0; i < 2; ++i) damaged[random() % xml.size()] = markup[random() % markup.size()];
    // failureOf swallows a std::runtime_error, so a damaged text may be read or refused. Another
    // kind of exception gets through and fails the check.
    EXPECT_NO_THROW(failureOf([&] { read(damaged); })) << damaged;
    EXPECT_NO_THROW(failureOf([&] { read(xml.substr(0, length)); })) << length;
  }
}

TEST(LegacyExport, EscapesMarkupAndCharactersBeyondLatin1) {
  Document document = sample();
  // The two values form a surrogate pair: 61 * 1024 + 512 + 65536 = 128512. The export has to join
  // them into one character reference instead of writing two halves.
  document.getField(1).setValue({0xD83D, 0xDE00});
  const std::string path = temporaryPath("legacy.xml");
  document.writeXml(path);
  const std::string note = R"(<Field id="0" page="-1" rect="[0,0-0,0]" label="Note"></Field>
<Field id="1" page="1" rect="[10,20-110,40]" label="A&amp;B">&#128512;</Field>
)";
  EXPECT_EQ(Io::readWholeTextFile(path), R"(<?xml version="1.0" encoding="iso-8859-1"?>
<Document npages="2">
<Pages>
<Page index="-1" width="-1" height="-1" image=""/>
<Page index="1" width="800" height="600" image=""/>
</Pages>
<Elements>
<Element id="0" page="1" rect="[10,20-110,40]">&lt;&quot;&#321;)"
                                         "\xF3"
                                         R"(d&#378;&apos;s&quot;&gt;</Element>
</Elements>
<Fields>
)" + note + R"(</Fields>
<Tables>
<Table name="T" rows="1" cols="3">
<Row>
)" + note + R"(<EmptyField/>
</Row>
</Table>
</Tables>
</Document>
)");
  std::filesystem::remove(path);
  // The target folder does not exist, so nothing can be written, and the export does not report
  // this by an exception.
  EXPECT_NO_THROW(document.writeXml(path + "/missing/folder"));
}

class Store : public testing::Test {
 protected:
  Store() { database_.Open(path_); }
  // The file is removed while the database is still open, because members are destroyed after this
  // body has run. POSIX systems allow that.
  ~Store() override { std::filesystem::remove(path_); }

  void store(const Document& document, std::uint64_t id = 5) {
    Serializer::serialize(document, false, database_, "docs", id, 0);
  }
  Document load(std::uint64_t id = 5) { return Serializer::deserialize(database_, "docs", id); }

  std::string loadImage(const std::string& table, std::uint64_t page_index) {
    std::ostringstream image;
    Serializer::deserializePageImage(image, database_, table, 5, page_index);
    return image.str();
  }

  const std::string path_ = temporaryPath("store.db");
  Serializer::Database database_;
};

TEST_F(Store, KeepsOneRowForEachId) {
  EXPECT_THROW(load(), std::runtime_error);
  // This id equals 5 in its lower 32 bits. An id cut to 32 bits on its way to the database would
  // overwrite the other row.
  const std::uint64_t wide_id = (std::uint64_t{1} << 32) + 5;
  store({});
  store(sample());
  store({}, wide_id);
  EXPECT_EQ(load(), sample());
  EXPECT_EQ(load(wide_id), Document());
  EXPECT_THROW(load(6), std::runtime_error);
  ASSERT_EQ(database_.Execute("select count(*) from docs where info = 0"), SQLITE_ROW);
  // Three stores leave two rows, since the second store under id 5 replaces the first.
  EXPECT_EQ(database_.GetInt(0), 2);
}

TEST_F(Store, AFailedInsertKeepsTheOldRowAndTheCallersTransaction) {
  store(sample());
  // The trigger refuses a new row with id 5 after the table has been filled, so replacing a
  // document fails midway. The old row then has to come back.
  database_.Execute(
      "create trigger t before insert on docs when new.id = 5 "
      "begin select raise(abort, 'refused'); end");
  EXPECT_FAILS_WITH("Document store: refused", store({}));
  database_.BeginTransaction();
  store({}, 6);
  // This failure happens inside the caller's transaction and may undo just its own work. Row 6,
  // stored before it, has to survive the commit.
  EXPECT_FAILS_WITH("Document store: refused", store({}));
  database_.EndTransaction();
  // Reopening drops the connection's state, so the loads below see what was really committed.
  database_.Open(path_);
  EXPECT_EQ(load(), sample());
  EXPECT_EQ(load(6), Document());
}

TEST_F(Store, ABlockedCommitIsUndoneAndALoadBlocksNobody) {
  store(sample());
  Serializer::Database reader;
  reader.Open(path_);
  // The unfinished select keeps a read lock, which prevents the other connection from committing.
  ASSERT_EQ(reader.Execute("select id from docs"), SQLITE_ROW);
  EXPECT_FAILS_WITH("Document store: database is locked", store({}));
  EXPECT_EQ(Serializer::deserialize(reader, "docs", 5), sample());
  // This store succeeds only if the failed one left no transaction open and the reader's load has
  // ended its lock.
  store({});
  EXPECT_EQ(Serializer::deserialize(reader, "docs", 5), Document());
}

TEST_F(Store, KeepsPageImagesByteForByteUnderAnyTableName) {
  const std::string table = "a\"; drop table docs; --";
  // The length is given because the bytes contain zeros, which would otherwise end the string
  // early.
  const std::string bytes("\xFF\0\x80\0", 4);
  EXPECT_EQ(loadImage(table, 1), "");
  std::istringstream image(bytes);
  Serializer::serializePageImage(image, database_, table, 5, 1);
  image.setstate(std::ios::badbit);
  // A stream that cannot be read is refused before the stored image is lost, as the next load
  // shows.
  EXPECT_FAILS_WITH("[05031]", Serializer::serializePageImage(image, database_, table, 5, 1));
  EXPECT_EQ(loadImage(table, 1), bytes);
  EXPECT_EQ(loadImage(table, 0), "");
}

}  // namespace
}  // namespace tavex::vel::document
