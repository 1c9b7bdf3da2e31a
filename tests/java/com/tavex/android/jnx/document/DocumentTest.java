package com.tavex.android.jnx.document;

import static com.tavex.android.jnx.Failures.assertRaises;
import static java.util.stream.Collectors.toList;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import android.graphics.Rect;
import com.tavex.android.jnx.sqlite.SQLiteWrapper;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.After;
import org.junit.Before;
import org.junit.Test;

public class DocumentTest {
  private static final Rect BOX = new Rect(100, 50, 300, 150);

  private final Document document = new Document();

  @Before
  public void addPage() {
    document.nativeAddPage(1, 2000, 1000);
  }

  @After
  public void close() {
    document.close();
  }

  private static Document withFields(String... labelsAndValues) {
    Document result = new Document();
    result.nativeAddPage(0, 1000, 1000);
    for (int i = 0; i < labelsAndValues.length; i += 2) {
      result.nativeAddField(0, BOX, labelsAndValues[i], labelsAndValues[i + 1], 1);
    }
    return result;
  }

  private static List<String> valuesOf(List<Field> fields) {
    return fields.stream().map(Field::nativeGetValue).collect(toList());
  }

  private static ArrayList<Integer> row(Integer... cells) {
    return new ArrayList<>(Arrays.asList(cells));
  }

  private static boolean equal(Document first, Document second) {
    return Document.nativeIsEqualTo(first.handle(), second.handle());
  }

  @Test
  public void pagesAreViewsOfTheSlots() {
    List<Page> pages = document.nativeGetPages();
    assertEquals(2, document.nativeGetNumPages());
    assertEquals(-1, pages.get(0).nativeGetPageIndex());
    assertEquals(document.nativeGetPage(1), pages.get(1).handle());

    pages.get(1).nativeSetPageImageFileName("Łódź.png");
    try (Page copy = new Page(Page.nativeCreateCopy(document.nativeGetPage(1)), true)) {
      assertEquals("Łódź.png", copy.nativeGetPageImageFileName());
      assertEquals(List.of(2000, 1000), List.of(copy.nativeGetWidth(), copy.nativeGetHeight()));
    }
  }

  @Test
  public void elementsAreFoundPlacedAndSorted() {
    for (int i = 999; i > 0; i--) {
      document.nativeAddElement(1, new Rect(i, 500, i + 1, 510), "w" + i);
    }
    document.nativeAddElement(1, BOX, "first");
    document.nativeAddField(1, BOX, "A", "", 1);
    document.nativeSortElements();

    Element first = new Element(document.nativeGetElement(0), false);
    assertEquals("first", first.nativeGetToken());
    assertEquals("w999", document.nativeGetElements().get(999).nativeGetToken());
    assertEquals(0, document.nativeGetElement(1, 300, 50));
    assertEquals(0, first.nativeGetFieldIndex(document.handle()));
    assertEquals(BOX, first.nativeGetRectangle(0, false, false));
    assertEquals(
        new Rect(50, 50, 150, 150), first.nativeGetRectangle(document.handle(), true, false));
  }

  @Test
  public void fieldViewsChangeTheDocumentAndTablesFollow() {
    document.nativeAddField(1, new Rect(0, 900, 10, 910), "A", "low", 1);
    document.nativeAddField(1, new Rect(0, 500, 10, 510), "a", "middle", 1);
    Field view = new Field(document.nativeAddField(1, new Rect(), "B", "", 1), false);
    view.nativeSetLabel("A");
    view.nativeSetValue("high");
    view.nativeSetRectangle(BOX);
    Table table = new Table(document.nativeAddTable("T"), false);
    assertEquals(-1, table.nativeaddRow(document.handle(), row(0, 1, -1)));

    document.nativeSortFields();
    assertEquals(List.of("high", "low"), valuesOf(document.nativeGetFields("A")));
    assertEquals(0, document.nativeGetField(1, 300, 50));
    assertEquals(row(2, 1, -1), table.nativeGetRow(0));

    document.nativeRemoveField(1);
    assertEquals(List.of("high", "low"), valuesOf(document.nativeGetFields()));
    assertEquals(List.of(row(1, -1, -1)), document.nativeGetTables().get(0).nativeGetRows());
  }

  @Test
  public void standaloneObjectsAndCopiesKeepTheirValues() {
    try (Field field = new Field(Field.nativeCreate(3, -1, BOX, "Név", "\uD83D\uDE00", 0.5f), true);
         Field copy = new Field(Field.nativeCreateCopy(field.handle()), true);
         Element element = new Element(Element.nativeCreate(4, 2, BOX, "x"), true);
         Document twin = new Document(Document.nativeCreateCopy(document.handle()), true)) {
      assertEquals(List.of(3, -1, BOX, "Név", "\uD83D\uDE00", 0.5f),
          List.of(copy.nativeGetId(), copy.nativeGetPageIndex(), copy.nativeGetRectangle(),
              copy.nativeGetLabel(), copy.nativeGetValue(), copy.nativeGetConfidence()));
      assertEquals(List.of(4, 2), List.of(element.nativeGetId(), element.nativeGetPageIndex()));
      assertTrue(equal(document, twin));
      twin.nativeSetName("other");
      assertFalse(equal(document, twin));
    }
  }

  @Test
  public void failuresArriveAsRuntimeExceptions() {
    Table table = new Table(document.nativeAddTable("T"), false);
    Element element = new Element(document.nativeAddElement(1, BOX, "x"), false);
    assertRaises("[05001]", () -> element.nativeGetRectangle(0, true, false));
    assertRaises("[05001]", () -> element.nativeGetFieldIndex(0));
    assertRaises("[05002]", () -> document.nativeAddElement(0, BOX, "x"));
    assertRaises("[05003]", () -> Element.nativeCreate(0, 0, new Rect(20, 10, 10, 20), "x"));
    assertRaises("[05006]", () -> table.nativeaddRow(document.handle(), row(0)));
    assertRaises("[05008]", () -> Table.nativeCreate(""));
    assertRaises("[05009]", () -> Field.nativeCreate(0, 0, BOX, "", "", 1));
    assertRaises("[05010]", () -> table.nativeGetRow(-1));
    assertRaises("[05010]", () -> table.nativeaddRow(document.handle(), row(-1, null)));
    assertRaises("[05012]", () -> Serializer.deserializeString(""));
    assertRaises("unexpected end of data", () -> Serializer.deserializeString("<Document>"));
    assertRaises("Java_com_tavex_android_jnx_document_Document_nativeSetFields not implemented yet",
        () -> document.nativeSetFields(new ArrayList<>()));
    assertRaises("", () -> new Document(0, false).nativeGetFields());
  }

  @Test
  public void documentsSurviveTextAndDatabase() {
    try (SQLiteWrapper database = new SQLiteWrapper(); Document earlier = withFields("A", "a")) {
      document.nativeAddField(1, BOX, "Név", "<Łódź \uD83D\uDE00>", 1);
      String xml = Serializer.serializeString(document.handle());
      assertTrue(xml, xml.contains("cf=\"@@@@H@CO\">&lt;Łódź \uD83D\uDE00&gt;</Fld>"));

      database.open(":memory:");
      Serializer.serializeDb("docs", earlier.handle(), database.handle(), 7);
      Serializer.serializeDb("docs", document.handle(), database.handle(), 7);
      try (Document parsed = new Document(Serializer.deserializeString(xml), true);
           Document loaded =
               new Document(Serializer.deserializeDb(database.handle(), "docs", 7), true)) {
        assertTrue(equal(document, parsed));
        assertTrue(equal(document, loaded));
      }
      assertRaises("Document store", () -> Serializer.deserializeDb(database.handle(), "docs", 8));
    }
  }

  @Test
  public void aMergeRestoresAccentsAndMayExchangeTheSource() {
    try (Document zone = withFields("MRZ1", "", "Name", "HAEGG", "FullName", "ANNA-MARIA SMITH");
         Document print = withFields(
             "MiddleName", "MARIA", "FirstName", "ANNA", "Name", "HAGG", "CountryShort", "SWE");
         Document merged = new Document(
             DocumentConsolidator.nativeMergeFields(print.handle(), zone.handle()), true)) {
      assertTrue(equal(zone, print));
      assertEquals(List.of("HÄGG"), valuesOf(merged.nativeGetFields("Name")));
      assertEquals(0.2f, merged.nativeGetFields("Name").get(0).nativeGetConfidence(), 0);
      assertEquals(List.of("ANNA-MARIA"), valuesOf(merged.nativeGetFields("FirstName")));
      assertEquals(List.of(), merged.nativeGetFields("MiddleName"));
    }
  }

  @Test
  public void aRepeatedLabelFailsTheMergeWhateverItsLetters() {
    try (Document twice = withFields("Név", "1", "Név", "2")) {
      assertRaises("DocumentConsolidator::mergeFields - multiple input fields for label (N",
          () -> DocumentConsolidator.nativeMergeFields(twice.handle(), document.handle()));
    }
  }
}
