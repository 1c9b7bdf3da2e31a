package com.tavex.android.jnx.qpx;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import android.graphics.Bitmap;
import com.tavex.android.jnx.document.Document;
import com.tavex.android.jnx.document.Element;
import com.tavex.android.jnx.document.Serializer;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import org.junit.After;
import org.junit.Before;
import org.junit.Test;

public class QpxTest {
  private static final int SIDE = 200;
  private static final int TEXT_WIDTH = 600;
  private static final int TEXT_HEIGHT = 300;

  /** Sans-serif capitals 36 pixels high, as bars: left, top, width and height of each. */
  private static final Map<Character, int[][]> LETTERS =
      Map.of('E', new int[][] {{0, 0, 5, 36}, {0, 0, 24, 4}, {0, 15, 22, 4}, {0, 32, 24, 4}}, 'F',
          new int[][] {{0, 0, 5, 36}, {0, 0, 24, 4}, {0, 15, 22, 4}}, 'H',
          new int[][] {{0, 0, 5, 36}, {21, 0, 5, 36}, {0, 15, 26, 4}}, 'L',
          new int[][] {{0, 0, 5, 36}, {0, 32, 23, 4}}, 'T',
          new int[][] {{11, 0, 5, 36}, {0, 0, 27, 4}}, ' ', new int[][] {});

  private final Qpx qpx = new Qpx();
  private final QpxImage page = new QpxImage();

  /** Gray paper with a dark stroke down its middle. */
  @Before
  public void drawPage() {
    assertTrue(qpx.nativeInitialize() >= 0);
    byte[] pixels = new byte[SIDE * SIDE];
    for (int i = 0; i < pixels.length; ++i) {
      pixels[i] = (byte) (Math.abs(i % SIDE - SIDE / 2) < 3 ? 40 : 210);
    }
    assertEquals(0, page.fromGrayscale(pixels, SIDE, SIDE, 200));
  }

  @After
  public void dispose() {
    page.close();
  }

  @Test
  public void binarisesAPageIntoItself() {
    String report = qpx.nativeBinarize(page.handle(), page.handle(), Qpx.DEFAULT_REPORT_SIZE);
    assertEquals(0, qpx.status());
    assertTrue(report, report.contains("Front Side"));
    Bitmap bitmap = page.nativeToBitmap();
    assertEquals(0xFF000000, bitmap.getPixel(SIDE / 2, SIDE / 2));
    assertEquals(0xFFFFFFFF, bitmap.getPixel(SIDE / 4, SIDE / 2));
  }

  @Test
  public void aFailureIsAStatusAndSparesTheSource() {
    qpx.nativeProcessPage(page.handle(), "_DeviceType_0_DoNoPageDetection_", page.handle(), 10);
    assertEquals("QPX error: VEQPX_METADATA_OVERFLOW", qpx.nativeError(qpx.status()));
    assertEquals(SIDE, page.nativeToBitmap().getWidth());
    assertEquals("", qpx.nativeZeplXML(page.handle(), ""));
    assertEquals(-1, qpx.status());
  }

  @Test
  public void aPrintedPageBecomesADocumentOfItsWords() {
    byte[] pixels = new byte[TEXT_WIDTH * TEXT_HEIGHT];
    Arrays.fill(pixels, (byte) 240);
    print(pixels, "THE LEFT HEEL", 80);
    print(pixels, "FELT THE HEFT", 160);
    assertEquals(0, page.fromGrayscale(pixels, TEXT_WIDTH, TEXT_HEIGHT, 300));

    String report =
        qpx.nativeProcessPage(page.handle(), "_DeviceType_0_DoNoPageDetection__DoRecognizeTextMP_",
            page.handle(), Qpx.DEFAULT_REPORT_SIZE);
    assertEquals(0, qpx.status());
    String xml = qpx.nativeZeplXML(page.handle(), report);
    assertEquals(0, qpx.status());

    List<String> words = new ArrayList<>();
    try (Document document = new Document(Serializer.deserializeString(xml), true)) {
      for (Element element : document.nativeGetElements()) {
        words.add(element.nativeGetToken());
      }
    }
    assertEquals(List.of("THE", "LEFT", "HEEL", "FELT", "THE", "HEFT"), words);
  }

  private static void print(byte[] pixels, String text, int top) {
    for (int i = 0; i < text.length(); ++i) {
      for (int[] bar : LETTERS.get(text.charAt(i))) {
        for (int y = top + bar[1]; y < top + bar[1] + bar[3]; ++y) {
          int start = y * TEXT_WIDTH + 80 + 32 * i + bar[0];
          Arrays.fill(pixels, start, start + bar[2], (byte) 20);
        }
      }
    }
  }
}
