package com.tavex.android.jnx.xqpx;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import android.graphics.Point;
import com.tavex.android.jnx.qpx.Qpx;
import com.tavex.android.jnx.xqpx.Detection.XQpxMrzDetector;
import com.tavex.android.jnx.xqpx.Detection.XQpxMultiDetector;
import java.awt.Color;
import java.awt.Graphics2D;
import java.awt.geom.AffineTransform;
import java.awt.image.BufferedImage;
import java.io.File;
import java.util.List;
import javax.imageio.ImageIO;
import org.junit.BeforeClass;
import org.junit.Test;

/** The MRZ detector from Java, alone and through the multi-detector. */
public class XQpxMrzDetectorTest {
  private static final int MARGIN = 200;
  private static BufferedImage page;

  @BeforeClass
  public static void startTheEngine() throws Exception {
    assertTrue(new Qpx().nativeInitialize() >= 0);
    page = ImageIO.read(new File(System.getProperty("docsight.passport")));
  }

  private static String mrzSection(String name, String type, String extra) {
    return "<Section name=\"" + name + "\">"
        + "<Parm name=\"DetectorType\" type=\"string\" value=\"" + type + "\"/>" + extra
        + "</Section>";
  }

  private static final String USABLE = "<Parm name=\"MaxSideSize\" type=\"int\" value=\"2000\"/>"
      + "<Parm name=\"DesiredDPI\" type=\"int\" value=\"300\"/>";

  private static String settings(String extra) {
    return "<Configuration>" + mrzSection("Mz", "MrzDetector", extra) + "</Configuration>";
  }

  /** The passport page on a dark desk, turned clockwise by quarter turns, as a file. */
  private static String scene(int quarterTurns) throws Exception {
    int width = page.getWidth() + 2 * MARGIN;
    int height = page.getHeight() + 2 * MARGIN;
    boolean across = quarterTurns % 2 == 1;
    BufferedImage image = new BufferedImage(
        across ? height : width, across ? width : height, BufferedImage.TYPE_3BYTE_BGR);
    Graphics2D canvas = image.createGraphics();
    canvas.setColor(new Color(50, 45, 40));
    canvas.fillRect(0, 0, image.getWidth(), image.getHeight());
    canvas.setTransform(AffineTransform.getQuadrantRotateInstance(
        quarterTurns, image.getWidth() / 2.0, image.getHeight() / 2.0));
    canvas.translate((image.getWidth() - width) / 2.0, (image.getHeight() - height) / 2.0);
    canvas.drawImage(page, MARGIN, MARGIN, null);
    canvas.dispose();
    File file = File.createTempFile("passport", ".png");
    file.deleteOnExit();
    ImageIO.write(image, "png", file);
    return file.getPath();
  }

  /** The page's outline in the turned scene, from its top-left clockwise. */
  private static int[][] outline(int quarterTurns) {
    boolean across = quarterTurns % 2 == 1;
    int w = across ? page.getHeight() : page.getWidth();
    int h = across ? page.getWidth() : page.getHeight();
    return new int[][] {
        {MARGIN, MARGIN}, {MARGIN + w, MARGIN}, {MARGIN + w, MARGIN + h}, {MARGIN, MARGIN + h}};
  }

  @Test
  public void findsThePassportPageInEveryQuarterTurn() throws Exception {
    double diagonal = Math.hypot(page.getWidth(), page.getHeight());
    for (int turns = 0; turns < 4; ++turns) {
      try (XQpxMrzDetector detector = new XQpxMrzDetector();
           XQpxImage image = new XQpxImage(scene(turns))) {
        detector.nativeInitializeFromString(settings(USABLE), "Mz");
        detector.nativeProcess(image.handle());
        XQpxDocument document = detector.nativeGetDocument();
        assertEquals("MrzDetector", document.detector());
        assertEquals(XQpxDocumentLandmark.LandmarkType.MRZ, document.landmark().type());
        List<Point> corners = document.boundary().corners();
        int[][] truth = outline(turns);
        assertEquals(4, corners.size());
        for (int i = 0; i < 4; ++i) {
          double distance =
              Math.hypot(corners.get(i).x - truth[i][0], corners.get(i).y - truth[i][1]);
          assertTrue(
              "turn " + turns + " corner " + i + ": " + distance, distance < 0.02 * diagonal);
          assertEquals(new Point(0, 0), document.landmark().corners().get(i));
        }
        assertEquals(corners, document.landmark().projectedCorners());
        assertArrayEquals(new float[4], document.boundary().confidences(), 0);
      }
    }
  }

  private static int[] processedSize(String extra, int turns) throws Exception {
    String text = "<Configuration><Section name=\"M\">"
        + "<Parm name=\"DetectorType\" type=\"string\" value=\"MultiDetector\"/>"
        + "<Parm name=\"Mode\" type=\"string\" value=\"Still\"/>"
        + "<Parm name=\"Consolidation\" type=\"string\" value=\"Best\"/>"
        + "<List name=\"DetectorConfigurations\"><Parm type=\"string\" value=\"Mz\"/></List>"
        + "</Section>" + mrzSection("Mz", "MrzDetector", USABLE + extra) + "</Configuration>";
    try (XQpxMultiDetector detector = new XQpxMultiDetector();
         XQpxImage image = new XQpxImage(scene(turns))) {
      detector.nativeInitializeFromString(text, "M");
      detector.nativeProcess(image.handle());
      assertEquals("MrzDetector", detector.nativeGetDocument().detector());
      try (XQpxImage processed = detector.nativeGetProcessedImage()) {
        return new int[] {processed.nativeWidth(), processed.nativeHeight()};
      }
    }
  }

  @Test
  public void handsTheMultiDetectorTheUprightPageOrTheCrop() throws Exception {
    for (int turns = 0; turns < 4; ++turns) {
      // The engine's passport page of 4.92 x 3.46 inches at 300 dpi.
      int[] size = processedSize("", turns);
      assertEquals(1476, size[0], 30);
      assertEquals(1038, size[1], 30);
    }
    int[] crop = processedSize("<Parm name=\"VideoMode\" type=\"bool\" value=\"yes\"/>", 1);
    assertEquals(page.getHeight(), crop[0], 30);
    assertEquals(page.getWidth(), crop[1], 30);
  }

  private static void assertRefused(String configuration, String text) {
    try (XQpxMrzDetector detector = new XQpxMrzDetector();
         XQpxImage image = new XQpxImage(64, 64, 3)) {
      detector.nativeInitializeFromString(configuration, "Mz");
      RuntimeException failure =
          assertThrows(RuntimeException.class, () -> detector.nativeProcess(image.handle()));
      assertTrue(failure.getMessage(), failure.getMessage().contains(text));
    }
  }

  @Test
  public void refusesIncompleteSettings() {
    String invalid = "Configuration is invalid (all dynamic parameters must be set/valid)";
    assertRefused(settings(""), invalid);
    assertRefused(settings("<Parm name=\"MaxSideSize\" type=\"int\" value=\"0\"/>"), invalid);
    assertRefused(
        settings(USABLE + "<List name=\"MRZLines\"><Parm type=\"int\" value=\"3\"/>"
            + "<Parm type=\"int\" value=\"2\"/></List>"
            + "<List name=\"MRZCharacters\"><Parm type=\"int\" value=\"30\"/>"
            + "<Parm type=\"int\" value=\"36\"/><Parm type=\"int\" value=\"44\"/></List>"),
        invalid);
    assertRefused("<Configuration>" + mrzSection("Mz", "MRFDetector", USABLE) + "</Configuration>",
        "Configuration is invalid (incorrect detector type)");
  }

  @Test
  public void answersAnEmptyImageWithNothingFound() {
    try (XQpxMrzDetector detector = new XQpxMrzDetector(); XQpxImage image = XQpxImage.empty()) {
      detector.nativeInitializeFromString(settings(USABLE), "Mz");
      detector.nativeProcess(image.handle());
      XQpxDocument document = detector.nativeGetDocument();
      assertEquals("MrzDetector", document.detector());
      assertEquals(XQpxDocumentLandmark.LandmarkType.NOT_FOUND, document.landmark().type());
      assertArrayEquals(new float[4], document.boundary().confidences(), 0);
    }
  }
}
