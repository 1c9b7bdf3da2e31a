package com.tavex.mobile.fieldharvest;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import com.tavex.android.jnx.document.Document;
import com.tavex.android.jnx.document.Field;
import com.tavex.android.jnx.document.Page;
import com.tavex.android.jnx.qpx.Qpx;
import com.tavex.android.jnx.qpx.QpxImage;
import com.tavex.mobile.fieldharvest.recognition.abbyy.AbbyyRecognizer;
import java.util.ArrayList;
import java.util.List;
import org.junit.Test;

public class FieldHarvestTest {
  @Test
  public void drivesTheKitsRecognizerOverItsRegion() throws Exception {
    assertTrue(new Qpx().nativeInitialize() >= 0);
    try (QpxImage page = FieldPages.invoice()) {
      AbbyyRecognizer.fail = false;
      try (Document read = new Document(FieldHarvest.extract(page.handle()), true)) {
        assertEquals(
            List.of("resources /data/data/com.tavex.mobile.fieldharvest/files/ocr", "clear",
                "language English", "rect Rect[230, 77, 582, 126]", "recognize 1200"),
            AbbyyRecognizer.calls);
        ArrayList<Page> pages = read.nativeGetPages();
        assertEquals(1, pages.size());
        assertEquals(1200, pages.get(0).nativeGetWidth());
        assertEquals(300, pages.get(0).nativeGetHeight());
        ArrayList<Field> fields = read.nativeGetFields();
        assertEquals(1, fields.size());
        assertEquals("X", fields.get(0).nativeGetLabel());
        assertEquals(1.0f, fields.get(0).nativeGetConfidence(), 0);
      }

      // The recogniser's failure arrives as it is, and the caller's image stays the caller's.
      AbbyyRecognizer.fail = true;
      IllegalStateException failure =
          assertThrows(IllegalStateException.class, () -> FieldHarvest.extract(page.handle()));
      assertEquals("no licence", failure.getMessage());
      assertEquals(1200, page.nativeToBitmap().getWidth());
    }
  }
}
