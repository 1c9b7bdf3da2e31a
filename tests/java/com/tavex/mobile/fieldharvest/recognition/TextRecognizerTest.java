package com.tavex.mobile.fieldharvest.recognition;

import static com.tavex.android.jnx.Failures.assertRaises;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import android.graphics.Rect;
import com.tavex.android.jnx.TempFolder;
import com.tavex.android.jnx.configuration.Configuration;
import com.tavex.android.jnx.document.Document;
import com.tavex.android.jnx.document.Element;
import com.tavex.android.jnx.document.Field;
import com.tavex.android.jnx.document.Page;
import com.tavex.android.jnx.qpx.Qpx;
import com.tavex.android.jnx.qpx.QpxImage;
import com.tavex.mobile.fieldharvest.FieldPages;
import com.tavex.mobile.fieldharvest.LogConfig;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.After;
import org.junit.Before;
import org.junit.Test;

public class TextRecognizerTest {
  private final long recognizer = TextRecognizer.construct();

  @Before
  public void startEngine() {
    assertTrue(new Qpx().nativeInitialize() >= 0);
  }

  @After
  public void destroy() {
    TextRecognizer.destroy(recognizer);
  }

  @Test
  public void listsTheConfigurationNamesSorted() {
    ArrayList<String> find = TextRecognizer.getFindConfigurationNames();
    assertEquals(88, find.size());
    assertEquals(List.of("Abbyy_Find_Arabic", "Abbyy_Find_Arabic,English",
                     "Abbyy_Find_ArabicNumber", "Abbyy_Find_ArabicNumber,English"),
        find.subList(0, 4));
    assertEquals("Tesseract_Find_Russian,English", find.get(87));
    int eqpx = find.indexOf("EQPX_Find");
    assertEquals("Abbyy_Find_Turkish,English", find.get(eqpx - 1));
    assertEquals("Google_Find_Arabic", find.get(eqpx + 1));
    assertFalse(find.contains("Abbyy_Find_English,English"));

    ArrayList<String> recognize = TextRecognizer.getRecognizeConfigurationNames();
    assertEquals(89, recognize.size());
    assertEquals(recognize.indexOf("EQPX_Recognize") + 1, recognize.indexOf("Google_Recognize"));
  }

  @Test
  public void findsTheTextLinesOfAPage() throws Exception {
    try (QpxImage page = FieldPages.invoice();
         Configuration configuration = FieldPages.configuration(
             "EQPX_Find", FieldPages.FIND_OPERATIONS, "", null, List.of())) {
      assertRaises("Text recognizer is not initialized",
          () -> TextRecognizer.findTextLines(recognizer, page.handle()));
      TextRecognizer.initializeWithConfiguration(recognizer, configuration.handle());
      try (Document found =
               new Document(TextRecognizer.findTextLines(recognizer, page.handle()), true)) {
        ArrayList<Page> pages = found.nativeGetPages();
        assertEquals(1, pages.size());
        assertEquals(1200, pages.get(0).nativeGetWidth());
        assertEquals(300, pages.get(0).nativeGetHeight());
        ArrayList<Element> elements = found.nativeGetElements();
        assertEquals(2, elements.size());
        assertEquals("INVOICE", elements.get(0).nativeGetToken());
        assertEquals("12345", elements.get(1).nativeGetToken());
        Rect first = elements.get(0).nativeGetRectangle(0, false, false);
        Rect second = elements.get(1).nativeGetRectangle(0, false, false);
        assertTrue(
            first.toString(), first.left >= 40 && first.left <= 70 && first.right < second.left);
        assertTrue(second.toString(), second.top < 167 && second.bottom >= 160);
      }
    }
    try (QpxImage page = FieldPages.invoice();
         Configuration empty = FieldPages.configuration("EQPX_Find", "", "", null, List.of())) {
      TextRecognizer.initializeWithConfiguration(recognizer, empty.handle());
      assertRaises("QPX findText op string is empty",
          () -> TextRecognizer.findTextLines(recognizer, page.handle()));
    }
    TextRecognizer.destroy(0);
  }

  /** The template has zones 00 (Name) and 01 (Date), neither of whose lines is read. */
  private static final String TEMPLATE = "_DeviceType_0_DoNoPageDetection__DoZoneMasking_"
      + "_DoRecognizeTextMP__LoadSetting_<Property Name=\"CZoneExtract.NumZones.Int\" Value=\"2\"/>"
      + zone("00", 100, "Name") + zone("01", 300, "Date");

  private static String zone(String id, int top, String label) {
    String[][] settings = {{"bbX1." + id + ".Int", "250"}, {"bbY1." + id + ".Int", "" + top},
        {"bbX2." + id + ".Int", "1500"}, {"bbY2." + id + ".Int", "" + (top + 100)},
        {"LineHeight." + id + ".00.Int", "60"}, {"LineLabels." + id + ".00.String", label},
        {"LineSkipOCR." + id + ".00.Int", "1"}};
    StringBuilder text = new StringBuilder();
    for (String[] setting : settings) {
      text.append("_LoadSetting_<Property Name=\"CZoneExtract.")
          .append(setting[0])
          .append("\" Value=\"")
          .append(setting[1])
          .append("\"/>");
    }
    return text.toString();
  }

  @Test
  public void readsTheRequestedFieldsOfATemplate() throws Exception {
    try (TempFolder folder = new TempFolder()) {
      Path dumps = folder.path();
      LogConfig.setDumpDir(dumps.toString());
      LogConfig.setEqpxDumpEnabled(true);
      try (QpxImage page = FieldPages.form();
           Configuration configuration =
               FieldPages.configuration("EQPX_Find", FieldPages.FIND_OPERATIONS, TEMPLATE, null,
                   List.<String[]>of(new String[] {"Name", "EQPX_Recognize"}));
           Document known = new Document()) {
        TextRecognizer.initializeWithConfiguration(recognizer, configuration.handle());
        known.nativeAddPage(0, 1200, 600);
        long knownName = known.nativeAddField(0, new Rect(10, 20, 210, 60), "Name", "", 0.5f);
        try (Document read = new Document(
                 TextRecognizer.recognizeText(recognizer, page.handle(), new long[] {knownName}),
                 true)) {
          Field name = read.nativeGetFields()
                           .stream()
                           .filter(field -> field.nativeGetLabel().equals("Name"))
                           .findFirst()
                           .orElseThrow();
          assertEquals("ANNA", name.nativeGetValue());
          assertEquals(1.0f, name.nativeGetConfidence(), 0);
        }
        String operations =
            Files.readString(dumps.resolve("eqpx_ops_phase2.txt"), StandardCharsets.UTF_8);
        assertTrue(operations.startsWith(
            "_LoadSetting_<Property Name=\"CZoneExtract.PerformRecognition\" Value=\"1\"/>"));
        assertTrue(operations.endsWith("_ExtractedFields_1,Name,10,20,210,60_"));
        assertTrue(operations.contains("LineSkipOCR.00.00.Int\" Value=\"0\""));
        assertTrue(operations.contains("LineSkipOCR.01.00.Int\" Value=\"1\""));
        assertTrue(Files.exists(dumps.resolve("eqpx_image_phase2.png")));
        assertTrue(Files.exists(dumps.resolve("eqpx_results_phase2.txt")));

        for (String label : new String[] {"A_LoadSettingsFromFile_<s.ini>", "A,B"}) {
          long bad = known.nativeAddField(0, new Rect(1, 1, 9, 9), label, "", 0.5f);
          assertRaises("Invalid field label: " + label,
              () -> TextRecognizer.recognizeText(recognizer, page.handle(), new long[] {bad}));
        }
        assertRaises("The native object is null.",
            () -> TextRecognizer.recognizeText(recognizer, page.handle(), new long[] {0}));
        assertRaises("The field array is null.",
            () -> TextRecognizer.recognizeText(recognizer, page.handle(), null));
      } finally {
        LogConfig.setEqpxDumpEnabled(false);
        LogConfig.setDumpDir("");
      }
    }
  }
}
