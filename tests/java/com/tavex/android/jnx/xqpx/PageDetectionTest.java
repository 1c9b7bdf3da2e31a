package com.tavex.android.jnx.xqpx;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import android.graphics.Point;
import com.tavex.android.jnx.qpx.Qpx;
import com.tavex.android.jnx.xqpx.Detection.XQpxMultiDetector;
import java.awt.Color;
import java.awt.Graphics2D;
import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import javax.imageio.ImageIO;
import org.junit.BeforeClass;
import org.junit.Test;

/** The page detector's line search, through a multi-detector over it alone. */
public class PageDetectionTest {
  private static final Path SCENES = Path.of(System.getProperty("xqpx.cardScenes"));
  private static final Path SETTINGS = Path.of(System.getProperty("docsight.root"), "tests", "vel",
      "xqpx", "detection", "MRFDetector", "line_search.xml");

  @BeforeClass
  public static void startTheEngine() {
    // Image files are read by the image engine.
    assertTrue(new Qpx().nativeInitialize() >= 0);
  }

  private static final class Found {
    List<Point> corners;
    float[] confidences;
    int width;
    int height;
  }

  /** The line search's settings, with `extra` added to the page detector's section. */
  private static String settings(String extra) throws Exception {
    String text = Files.readString(SETTINGS, StandardCharsets.UTF_8);
    int last = text.lastIndexOf("</Section>");
    return text.substring(0, last) + extra + text.substring(last);
  }

  private static Found detect(String settings, String picture) {
    try (XQpxMultiDetector detector = new XQpxMultiDetector();
         XQpxImage image = new XQpxImage(picture)) {
      detector.nativeInitializeFromString(settings, "M");
      detector.nativeProcess(image.handle());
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
  }

  private static double[][] trueCorners() throws Exception {
    List<String> lines = Files.readAllLines(SCENES.resolve("corners.txt"));
    double[][] corners = new double[4][];
    for (int i = 0; i < 4; ++i) {
      String[] words = lines.get(i).trim().split(" ");
      corners[i] = new double[] {Double.parseDouble(words[0]), Double.parseDouble(words[1])};
    }
    return corners;
  }

  private static void assertNear(double[][] truth, List<Point> corners) {
    assertEquals(4, corners.size());
    for (int i = 0; i < 4; ++i) {
      double distance = Math.hypot(corners.get(i).x - truth[i][0], corners.get(i).y - truth[i][1]);
      assertTrue("corner " + i + " is " + distance + " pixels off", distance < 10);
    }
  }

  @Test
  public void findsATurnedCardAndCutsItOut() throws Exception {
    String card = SCENES.resolve("card.png").toString();
    Found found = detect(settings(""), card);
    assertNear(trueCorners(), found.corners);
    assertEquals(4, found.confidences.length);
    for (float confidence : found.confidences) {
      assertTrue("confidence " + confidence, confidence > 0.5f);
    }
    assertEquals(1012, found.width, 10);
    assertEquals(638, found.height, 10);

    Found threeResolutions =
        detect(settings("<Section name=\"PageSegmentation\">"
                   + "<Parm name=\"Mode\" type=\"int\" value=\"1\"/></Section>"),
            card);
    assertNear(trueCorners(), threeResolutions.corners);
    for (float confidence : threeResolutions.confidences) {
      assertTrue("confidence " + confidence, confidence > 0.5f);
    }

    Found oneCore =
        detect(settings("<Section name=\"PageSegmentation\">"
                   + "<Parm name=\"UseMultiCores\" type=\"bool\" value=\"no\"/></Section>"),
            card);
    assertEquals(found.corners, oneCore.corners);
  }

  @Test
  public void doubtsTheTopEdgeWhenHalfOfItIsHidden() throws Exception {
    Found found = detect(settings(""), SCENES.resolve("covered.png").toString());
    assertNear(trueCorners(), found.corners);
    int weakest = 0;
    for (int i = 1; i < found.confidences.length; ++i) {
      if (found.confidences[i] < found.confidences[weakest])
        weakest = i;
    }
    assertEquals(0, weakest);
  }

  @Test
  public void answersABlankImageWithTheImageItself() throws Exception {
    BufferedImage image = new BufferedImage(800, 600, BufferedImage.TYPE_3BYTE_BGR);
    Graphics2D canvas = image.createGraphics();
    canvas.setColor(new Color(128, 128, 128));
    canvas.fillRect(0, 0, 800, 600);
    canvas.dispose();
    File file = File.createTempFile("blank", ".png");
    file.deleteOnExit();
    ImageIO.write(image, "png", file);

    Found found = detect(settings(""), file.getPath());
    assertEquals(4, found.corners.size());
    for (Point corner : found.corners) assertEquals(new Point(0, 0), corner);
    assertArrayEquals(new float[4], found.confidences, 0);
    assertEquals(800, found.width);
    assertEquals(600, found.height);
  }
}
