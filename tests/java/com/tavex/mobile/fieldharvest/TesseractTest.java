package com.tavex.mobile.fieldharvest;

import static com.tavex.android.jnx.Failures.assertRaises;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import com.tavex.android.jnx.TempFolder;
import com.tavex.android.jnx.configuration.Configuration;
import com.tavex.android.jnx.document.Document;
import com.tavex.android.jnx.document.Element;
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
}
