package com.tavex.android.jnx.xqpx;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import android.graphics.Point;
import com.tavex.android.jnx.qpx.Qpx;
import com.tavex.android.jnx.xqpx.Detection.XQpxMultiDetector;
import java.awt.Color;
import java.awt.Graphics2D;
import java.awt.RenderingHints;
import java.awt.geom.Path2D;
import java.awt.image.BufferedImage;
import java.io.File;
import java.util.List;
import java.util.Random;
import javax.imageio.ImageIO;
import org.junit.BeforeClass;
import org.junit.Test;

/** The page detector's colour segmentation alone, through the multi-detector. */
public class ColourPageTest {
  private static final double[][] PAGE = turnedPage();

  @BeforeClass
  public static void startTheEngine() {
    // Image files are read by the image engine.
    assertTrue(new Qpx().nativeInitialize() >= 0);
  }

  /** The corners of a 1000 x 700 page turned 10 degrees about (800, 600): TL, TR, BR, BL. */
  private static double[][] turnedPage() {
    double turn = Math.toRadians(10);
    double[][] offsets = {{-500, -350}, {500, -350}, {500, 350}, {-500, 350}};
    double[][] corners = new double[4][];
    for (int i = 0; i < 4; ++i) {
      double dx = offsets[i][0], dy = offsets[i][1];
      corners[i] = new double[] {800 + dx * Math.cos(turn) - dy * Math.sin(turn),
          600 + dx * Math.sin(turn) + dy * Math.cos(turn)};
    }
    return corners;
  }

  /** A plain brown desk of 1600 x 1200 pixels, with the noisy white page on it or not. */
  private static File scene(boolean withPage) throws Exception {
    BufferedImage image = new BufferedImage(1600, 1200, BufferedImage.TYPE_3BYTE_BGR);
    Graphics2D canvas = image.createGraphics();
    canvas.setColor(new Color(125, 75, 40));
    canvas.fillRect(0, 0, 1600, 1200);
    Path2D.Double page = new Path2D.Double();
    page.moveTo(PAGE[0][0], PAGE[0][1]);
    for (int i = 1; i < 4; ++i) page.lineTo(PAGE[i][0], PAGE[i][1]);
    page.closePath();
    if (withPage) {
      canvas.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
      canvas.setColor(new Color(245, 240, 235));
      canvas.fill(page);
      Random noise = new Random(1);
      for (int y = 0; y < 1200; ++y) {
        for (int x = 0; x < 1600; ++x) {
          if (!page.contains(x + 0.5, y + 0.5))
            continue;
          int rgb = image.getRGB(x, y), noisy = 0;
          for (int shift = 0; shift <= 16; shift += 8) {
            int level = ((rgb >> shift) & 0xff) + noise.nextInt(25) - 12;
            noisy |= Math.max(0, Math.min(255, level)) << shift;
          }
          image.setRGB(x, y, noisy);
        }
      }
    }
    canvas.dispose();
    File file = File.createTempFile("colour_page", ".png");
    file.deleteOnExit();
    ImageIO.write(image, "png", file);
    return file;
  }

  /** A still multi-detector over one page detector that runs only its colour segmentation. */
  private static String configuration(String randomFields) {
    return "<Configuration><Section name=\"Multi\">"
        + "<Parm name=\"DetectorType\" type=\"string\" value=\"MultiDetector\"/>"
        + "<Parm name=\"Mode\" type=\"string\" value=\"Still\"/>"
        + "<List name=\"DetectorConfigurations\"><Parm type=\"string\" value=\"Page\"/></List>"
        + "</Section><Section name=\"Page\">"
        + "<Parm name=\"DetectorType\" type=\"string\" value=\"MRFDetector\"/>"
        + "<Parm name=\"UseCombined\" type=\"bool\" value=\"no\"/>"
        + "<Parm name=\"UseRandomFieldsOnly\" type=\"bool\" value=\"yes\"/>"
        + "<Section name=\"RandomFields\">"
        + "<Parm name=\"CropImage\" type=\"bool\" value=\"yes\"/>" + randomFields
        + "</Section></Section></Configuration>";
  }

  private static final class Found {
    List<Point> corners;
    float[] confidences;
    int width;
    int height;
  }

  private static Found detect(XQpxMultiDetector detector, File picture) {
    try (XQpxImage image = new XQpxImage(picture.getPath())) {
      detector.nativeProcess(image.handle());
    }
    XQpxDocument document = detector.nativeGetDocument();
    Found found = new Found();
    found.corners = document.boundary().corners();
    found.confidences = document.boundary().confidences();
    try (XQpxImage processed = detector.nativeGetProcessedImage()) {
      found.width = processed.nativeWidth();
      found.height = processed.nativeHeight();
    }
    return found;
  }

  private static Found detectOnce(String randomFields, File picture) {
    try (XQpxMultiDetector detector = new XQpxMultiDetector()) {
      detector.nativeInitializeFromString(configuration(randomFields), "Multi");
      return detect(detector, picture);
    }
  }

  private static void assertNear(List<Point> expected, List<Point> found, double pixels) {
    assertEquals(4, found.size());
    for (int i = 0; i < 4; ++i) {
      double distance =
          Math.hypot(found.get(i).x - expected.get(i).x, found.get(i).y - expected.get(i).y);
      assertTrue(i + ": " + found.get(i) + " for " + expected.get(i), distance < pixels);
    }
  }

  @Test
  public void findsAndCropsATurnedPageThenNothingOnAPlainDesk() throws Exception {
    File page = scene(true);
    List<Point> truth = List.of(new Point((int) PAGE[0][0], (int) PAGE[0][1]),
        new Point((int) PAGE[1][0], (int) PAGE[1][1]),
        new Point((int) PAGE[2][0], (int) PAGE[2][1]),
        new Point((int) PAGE[3][0], (int) PAGE[3][1]));
    try (XQpxMultiDetector detector = new XQpxMultiDetector()) {
      detector.nativeInitializeFromString(configuration(""), "Multi");
      Found found = detect(detector, page);
      assertNear(truth, found.corners, 12);
      assertEquals(4, found.confidences.length);
      for (float confidence : found.confidences) assertTrue("" + confidence, confidence > 0.625f);
      double ratio =
          (double) Math.min(found.width, found.height) / Math.max(found.width, found.height);
      assertEquals(0.70, ratio, 0.02);

      Found nothing = detect(detector, scene(false));
      assertEquals(List.of(new Point(), new Point(), new Point(), new Point()), nothing.corners);
      assertArrayEquals(new float[4], nothing.confidences, 0);
      // Without a page the multi-detector hands back the picture itself, not the last crop.
      assertEquals(1600, nothing.width);
      assertEquals(1200, nothing.height);

      Found icm = detectOnce("<Parm name=\"Mode\" type=\"int\" value=\"1\"/>", page);
      assertNear(found.corners, icm.corners, 12);
      Found oneThread =
          detectOnce("<Parm name=\"UseMultiCores\" type=\"bool\" value=\"no\"/>", page);
      assertEquals(found.corners, oneThread.corners);
    }
  }
}
