package com.tavex.mobile.fieldharvest;

import static com.tavex.android.jnx.Failures.assertRaises;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import android.graphics.Rect;
import com.tavex.android.jnx.TempFolder;
import com.tavex.android.jnx.configuration.Configuration;
import com.tavex.android.jnx.document.Document;
import com.tavex.android.jnx.document.Element;
import com.tavex.android.jnx.document.Field;
import com.tavex.android.jnx.qpx.Qpx;
import com.tavex.android.jnx.qpx.QpxImage;
import com.tavex.mobile.fieldharvest.recognition.TextRecognizer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.Test;

/** The recogniser with and without the Tesseract bridge handed over. */
public class TesseractTest {
  @Test
  public void readsAPageThroughTheBridgeAndFallsBackWithoutIt() throws Exception {
    assertTrue(new Qpx().nativeInitialize() >= 0);
    long recognizer = TextRecognizer.construct();
    NativeLibrary.initialize(Tesseract.initialize());
    try (QpxImage page = FieldPages.invoice();
         Configuration tesseract = FieldPages.configuration(
             "Tesseract_Find_English", FieldPages.FIND_OPERATIONS, "", null, List.of())) {
      TextRecognizer.initializeWithConfiguration(recognizer, tesseract.handle());
      try (Document found =
               new Document(TextRecognizer.findTextLines(recognizer, page.handle()), true)) {
        ArrayList<Element> elements = found.nativeGetElements();
        assertEquals(2, elements.size());
        assertEquals("INVOICE", elements.get(0).nativeGetToken());
        assertEquals("12345", elements.get(1).nativeGetToken());
      }
    } finally {
      TextRecognizer.destroy(recognizer);
    }

    NativeLibrary.initialize(0);
    long other = TextRecognizer.construct();
    try (TempFolder folder = new TempFolder()) {
      Path log = Files.createFile(folder.resolve("field-harvest.log"));
      try (Configuration strict = FieldPages.configuration(
               "Tesseract_Find_English", FieldPages.FIND_OPERATIONS, "", "no", List.of());
           Configuration lenient = FieldPages.configuration(
               "Tesseract_Find_English", FieldPages.FIND_OPERATIONS, "", null, List.of())) {
        assertRaises(
            "Fallback is disabled and the engine is not available for: Tesseract_Find_English",
            () -> TextRecognizer.initializeWithConfiguration(other, strict.handle()));
        LogConfig.setLogFile(log.toString());
        LogConfig.setLogEnabled(true);
        TextRecognizer.initializeWithConfiguration(other, lenient.handle());
        String lines = Files.readString(log, StandardCharsets.UTF_8);
        assertTrue(
            lines, lines.contains(":  Converted config Tesseract_Find_English to EQPX_Find\n"));
      } finally {
        LogConfig.setLogEnabled(false);
        TextRecognizer.destroy(other);
      }
    }
  }

  /**
   * A known field's rectangle is read only where it lies on the page: one that wraps round in int,
   * is empty or lies wholly outside reads nothing, and the known value stands.
   */
  @Test
  public void readsAKnownFieldOnlyWhereItsRectangleLiesOnThePage() throws Exception {
    assertTrue(new Qpx().nativeInitialize() >= 0);
    NativeLibrary.initialize(Tesseract.initialize());
    long recognizer = TextRecognizer.construct();
    int min = Integer.MIN_VALUE;
    int max = Integer.MAX_VALUE;
    Object[][] cases = {
        {new Rect(min, min, max, max), "INVOICE 12345"},
        {new Rect(100, 0, -2147483600, 10), "K1"},
        {new Rect(0, 100, 10, -2147483600), "K1"},
        {new Rect(max, max, min, min), "K1"},
        {new Rect(0, 0, 0, 0), "K1"},
        {new Rect(1200, 0, 1300, 300), "K1"},
    };
    try (QpxImage page = FieldPages.invoice();
         Configuration configuration = FieldPages.configuration("EQPX_Find",
             FieldPages.FIND_OPERATIONS, "_DeviceType_0_DoNoPageDetection_", null,
             List.<String[]>of(new String[] {"Number", "Tesseract_Recognize_English"}));
         Document known = new Document()) {
      TextRecognizer.initializeWithConfiguration(recognizer, configuration.handle());
      known.nativeAddPage(0, 1200, 300);
      for (Object[] test : cases) {
        long field = known.nativeAddField(0, (Rect) test[0], "Number", "K1", 1.0f);
        try (Document read = new Document(
                 TextRecognizer.recognizeText(recognizer, page.handle(), new long[] {field}),
                 true)) {
          ArrayList<Field> fields = read.nativeGetFields();
          assertEquals(test[0].toString(), 1, fields.size());
          assertEquals(test[0].toString(), test[1], fields.get(0).nativeGetValue());
        }
      }
    } finally {
      TextRecognizer.destroy(recognizer);
      NativeLibrary.initialize(0);
    }
  }
}
