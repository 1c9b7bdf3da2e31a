/*
 * Checks the rules of the document model: which content it refuses, how lookups relate points,
 * elements and fields, how rectangles move between frames, and how table cells keep pointing at
 * their fields. A table row holds field indices, with -1 for an empty cell, so sorting or removing
 * fields has to rewrite the rows. Refusals are matched by the bracketed code at the start of the
 * message. The table tests start from threeFields, which gives A, B and C the indices 0, 1 and 2
 * before a test reorders or removes them.
 */
#include <sstream>

#include "tests/vel/document/fixtures.h"

namespace tavex::vel::document {
namespace {

using ::testing::ElementsAre;

// Adding a page at index 2 makes three slots, and the skipped ones equal a default Page. Such a
// slot refuses elements, fields and lookups until addPage fills it, and a filled slot refuses a
// second addPage.
TEST(Document, KeepsUnfilledSlotsBelowAPage) {
  Document document;
  document.addPage(2, 100, 200);
  EXPECT_EQ(document.getNumPages(), 3u);
  EXPECT_EQ(document.getPage(1), Page());
  EXPECT_FAILS_WITH("[05002]", document.addPage(2, 5, 5));
  EXPECT_FAILS_WITH("[05002]", document.addElement(1, kBox, L"a"));
  EXPECT_FAILS_WITH("[05002]", document.addField(1, kBox, L"A", L"", 1));
  EXPECT_FAILS_WITH("[05002]", document.getField(1, 0, 0));
  EXPECT_EQ(document.addPage(1, 5, 5).getPageIndex(), 1);
}

TEST(Document, RefusesBadContentAndStaysAsItWas) {
  Document document = documentOf({{kBox}});
  const Field pageless = document.addField(-1, kBox, L"A", L"a", 1);
  document.addTable(L"T");
  // The snapshot is compared after the refused calls, so a call that changed something before it
  // threw would be noticed. The changed confidence at the end shows that the comparison does look
  // into the fields.
  const Document before = document;

  EXPECT_FAILS_WITH("[05003]", document.addElement(0, {20, 10, 10, 20}, L"a"));
  EXPECT_FAILS_WITH("[05005]", document.setElements({Element(0, 1, kBox, L"a")}));
  EXPECT_FAILS_WITH("[05006]", document.getElement(1));
  EXPECT_FAILS_WITH("[05006]", document.removeField(1));
  EXPECT_FAILS_WITH("[05006]", Field(-1, 0, kBox, L"", L"", 1, 0));
  // setFields refuses the field on page -1 that addField accepted above, so the two calls differ
  // in what they take.
  EXPECT_FAILS_WITH("[05007]", document.setFields({pageless}));
  EXPECT_FAILS_WITH("[05007]", document.setFields({Field(1, 0, kBox, L"A", L"", 1, 0)}));
  EXPECT_FAILS_WITH("[05008]", document.addTable(L"T"));
  EXPECT_FAILS_WITH("[05008]", document.addTable(L""));
  EXPECT_FAILS_WITH("[05008]", document.getTable(L"t"));
  EXPECT_FAILS_WITH("[05009]", document.addField(0, kBox, L"", L"a", 1));
  EXPECT_FAILS_WITH("[05011]", document.getPage(0).setPageImageFileName("a", -1));
  EXPECT_EQ(document, before);

  document.getField(0).setConfidence(0.5f);
  EXPECT_NE(document, before);
}

TEST(Document, RelatesPointsElementsAndFieldsOfOnePage) {
  // Element 0 lies on page 1 without text and element 1 has the same box on page 0. A lookup that
  // ignored the page would find 0 where 1 is expected.
  Document document = documentOf({{{10, 10, 20, 20}, L"", 1}, {{10, 10, 20, 20}}}, 2);
  document.addField(0, {0, 0, 15, 15}, L"A", L"", 1);
  document.addField(0, {0, 0, 20, 20}, L"a", L"", 1);

  EXPECT_EQ(document.getElement(0, 20, 20), 1);
  EXPECT_EQ(document.getElement(0, 21, 20), -1);
  EXPECT_EQ(document.getField(0, 16, 16), 1);
  EXPECT_EQ(document.getElement(0).getFieldIndex(&document), -1);
  // Field 0 ends at 15 and covers just a part of element 1, which ends at 20. Field 1 covers it
  // whole and is the one found.
  EXPECT_EQ(document.getElement(1).getFieldIndex(&document), 1);
  EXPECT_THAT(document.getField(1).getElements(document), ElementsAre(1));
  EXPECT_THAT(document.getFields(L"a"), ElementsAre(1));
  EXPECT_TRUE(document.getAreAllElementsValid(true));
  EXPECT_FALSE(document.getAreAllElementsValid(false));
}

TEST(Document, PlacesRectanglesInNormalisedAndStackedFrames) {
  Document document;
  document.addPage(0, 500, 1200);
  document.addPage(1, 2000, 1000);
  Element word = document.addElement(1, {101, 50, 300, 150}, L"a");

  // Normalising scales page 1 from 2000 by 1000 to 1000 by 1000, so 101 becomes 50.5 and rounds to
  // 51. Stacking then adds 1000 units for page 0, giving a top of 1050; in pixels it adds that
  // page's height of 1200 instead, giving 1250.
  EXPECT_EQ(word.getRectangle(&document, true, false), Rectangle(51, 50, 150, 150));
  EXPECT_EQ(word.getRectangle(&document, true, true), Rectangle(51, 1050, 150, 1150));
  EXPECT_EQ(word.getRectangle(&document, false, true), Rectangle(101, 1250, 300, 1350));
  EXPECT_FAILS_WITH("[05001]", word.getRectangle(nullptr, true, false));
  word.setPageIndex(-1);
  EXPECT_FAILS_WITH("[05001]", word.getRectangle(&document, false, true));
  EXPECT_FAILS_WITH("[05002]", word.getRectangle(&document, true, true));
}

// Three fields in one row of a table; C's top decides whether it shares a text row with A and B.
Document threeFields(int top_of_c) {
  Document document = documentOf({});
  document.addField(0, {50, 10, 80, 15}, L"A", L"a", 0.5f);
  document.addField(0, {0, 12, 40, 20}, L"B", L"b", 1);
  document.addField(0, {10, top_of_c, 30, 25}, L"C", L"c", 1);
  document.addTable(L"T").addRow(document, {0, 1, 2, -1});
  return document;
}

TEST(Document, TableCellsFollowSortedFields) {
  Document one_row = threeFields(16);
  one_row.sortFields();
  EXPECT_THAT(fieldTexts(one_row), ElementsAre(L"B=b", L"C=c", L"A=a"));
  // The row was 0, 1, 2 for A, B, C. After sorting, A is field 2, B is 0 and C is 1, so the
  // columns keep their labels although the indices change.
  EXPECT_THAT(one_row.getTable(L"T").getRow(0), ElementsAre(2, 0, 1, -1));
  EXPECT_THAT(one_row.getFields(L"A"), ElementsAre(2));

  Document two_rows = threeFields(17);
  two_rows.sortFields();
  EXPECT_THAT(fieldTexts(two_rows), ElementsAre(L"B=b", L"A=a", L"C=c"));
}

TEST(Document, TableCellsFollowRemovedFields) {
  Document document = threeFields(16);
  document.removeField(1);
  // Removing B empties its cell and moves C from index 2 to 1. The cell stays in the row as -1,
  // since dropping it would shift the later columns.
  EXPECT_THAT(document.getTable(L"T").getRow(0), ElementsAre(0, -1, 1, -1));
  document.removeFieldsIf([](const Field& field) { return field.getLabel() == L"A"; });
  EXPECT_THAT(document.getTable(L"T").getRow(0), ElementsAre(-1, -1, 0, -1));
  EXPECT_THAT(document.getFields(L"C"), ElementsAre(0));
}

TEST(Table, KeepsOneLengthAndOneLabelPerColumn) {
  Document document = threeFields(16);
  Table& table = document.getTable(L"T");
  EXPECT_FAILS_WITH("[05010]", table.addRow(document, {0}));
  EXPECT_FAILS_WITH("[05006]", table.addRow(document, {0, 1, 2, 3}));
  EXPECT_FAILS_WITH("[05006]", table.addRow(document, {0, 1, 2, -2}));
  EXPECT_FAILS_WITH("[05009]", table.addRow(document, {1, 1, 2, -1}));
  EXPECT_FAILS_WITH("[05010]", table.getRow(1));
  // The last column has held no field so far, so this row may put A there. From then on the column
  // takes label A, and the next call fails for offering B.
  EXPECT_EQ(table.addRow(document, {-1, 1, 2, 0}), 1);
  EXPECT_FAILS_WITH("[05009]", table.addRow(document, {0, 1, 2, 1}));
}

TEST(Document, DumpsPagesFieldsAndTables) {
  Document document = threeFields(16);
  document.removeFieldsIf([](const Field& field) { return field.getId() > 0; });
  std::ostringstream out;
  document.dump(out);
  EXPECT_EQ(out.str(),
            "\n---- PAGES ----\nPage: (0) Dim: (1000, 1000)\n"
            "\n---- FIELDS ----\nPage & Field: (0, 0) A (a) Loc: (10, 50, 15, 80), Conf: 0.5\n"
            "\n---- TABLES ----\n\nT\n0\t-1\t-1\t-1\n");
}

}  // namespace
}  // namespace tavex::vel::document
