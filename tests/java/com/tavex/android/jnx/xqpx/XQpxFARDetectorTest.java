package com.tavex.android.jnx.xqpx;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import android.graphics.Point;
import com.tavex.android.jnx.qpx.Qpx;
import com.tavex.android.jnx.xqpx.Detection.XQpxFARDetector;
import java.awt.Color;
import java.awt.Graphics2D;
import java.awt.RenderingHints;
import java.awt.geom.AffineTransform;
import java.awt.geom.Point2D;
import java.awt.image.BufferedImage;
import java.io.File;
import java.util.List;
import javax.imageio.ImageIO;
import org.junit.BeforeClass;
import org.junit.Test;

/** The frame-edge detector from Java, on a card turned at its target frame. */
public class XQpxFARDetectorTest {
  private static final double DEGREES = 2;

  @BeforeClass
  public static void startTheEngine() {
    // Image files are read by the image engine.
    assertTrue(new Qpx().nativeInitialize() >= 0);
  }

  private static String settings(int threads) {
    return "<Configuration><Section name=\"F\">"
        + "<Parm name=\"DetectorType\" type=\"string\" value=\"FARDetector\"/>"
        + "<Parm name=\"TargetFrameX\" type=\"float\" value=\"100\"/>"
        + "<Parm name=\"TargetFrameY\" type=\"float\" value=\"100\"/>"
        + "<Parm name=\"TargetFrameW\" type=\"float\" value=\"1000\"/>"
        + "<Parm name=\"TargetFrameH\" type=\"float\" value=\"600\"/>"
        + "<Parm name=\"ConcurrentThreadsCount\" type=\"int\" value=\"" + threads + "\"/>"
        + "</Section></Configuration>";
  }

  /** A 1920 x 1080 scene with a card of this width at the frame, turned about its centre. */
  private static String scene(int cardWidth, Color ground, Color card) throws Exception {
    BufferedImage image = new BufferedImage(1920, 1080, BufferedImage.TYPE_3BYTE_BGR);
    Graphics2D canvas = image.createGraphics();
    canvas.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
    canvas.setColor(ground);
    canvas.fillRect(0, 0, 1920, 1080);
    canvas.setTransform(turn());
    canvas.setColor(card);
    canvas.fillRect(100, 100, cardWidth, 600);
    canvas.dispose();
    File file = File.createTempFile("frame", ".png");
    file.deleteOnExit();
    ImageIO.write(image, "png", file);
    return file.getPath();
  }

  private static AffineTransform turn() {
    return AffineTransform.getRotateInstance(Math.toRadians(DEGREES), 600, 400);
  }

  private static void assertCorners(List<Point> corners) {
    double[][] frame = {{100, 100}, {1100, 100}, {1100, 700}, {100, 700}};
    assertEquals(4, corners.size());
    for (int i = 0; i < 4; ++i) {
      Point2D truth = turn().transform(new Point2D.Double(frame[i][0], frame[i][1]), null);
      // Java's pixel centres lie half a pixel past their corners.
      double distance = truth.distance(corners.get(i).x + 0.5, corners.get(i).y + 0.5);
      assertTrue("corner " + i + " is " + distance + " pixels off", distance < 8);
    }
  }

  @Test
  public void findsTheFourEdgesOnAnyNumberOfWorkers() throws Exception {
    String picture = scene(1000, new Color(90, 100, 95), new Color(165, 170, 175));
    List<Point> first = null;
    for (int threads : new int[] {0, 1, 2, 3, 4, 8}) {
      try (XQpxFARDetector detector = new XQpxFARDetector();
           XQpxImage image = new XQpxImage(picture)) {
        detector.nativeInitializeFromString(settings(threads), "F");
        detector.nativeProcess(image.handle());
        XQpxDocument document = detector.nativeGetDocument();
        assertEquals("FARDetector", document.detector());
        assertArrayEquals(new float[] {1, 1, 1, 1}, document.boundary().confidences(), 0);
        assertCorners(document.boundary().corners());
        if (first == null)
          first = document.boundary().corners();
        assertEquals(first, document.boundary().corners());
        try (XQpxImage cropped = detector.nativeGetProcessedImage()) {
          assertEquals(1000, cropped.nativeWidth(), 10);
          assertEquals(600, cropped.nativeHeight(), 10);
        }
      }
    }
  }

  @Test
  public void findsACardThatDiffersOnlyInChroma() throws Exception {
    // Both of luma 128.
    String picture = scene(1000, new Color(128, 128, 128), new Color(200, 77, 200));
    try (XQpxFARDetector detector = new XQpxFARDetector();
         XQpxImage image = new XQpxImage(picture)) {
      detector.nativeInitializeFromString(settings(4), "F");
      detector.nativeProcess(image.handle());
      assertCorners(detector.nativeGetDocument().boundary().corners());
    }
  }

  @Test
  public void handsBackTheInputWithoutAllEdges() throws Exception {
    // The card's right edge lies inside the frame, short of the right box.
    String picture = scene(850, new Color(90, 100, 95), new Color(165, 170, 175));
    try (XQpxFARDetector detector = new XQpxFARDetector();
         XQpxImage image = new XQpxImage(picture)) {
      detector.nativeInitializeFromString(settings(1), "F");
      detector.nativeProcess(image.handle());
      XQpxDocument document = detector.nativeGetDocument();
      assertArrayEquals(new float[] {1, 0, 1, 1}, document.boundary().confidences(), 0);
      assertEquals(0, document.boundary().corners().size());
      try (XQpxImage processed = detector.nativeGetProcessedImage()) {
        assertEquals(1920, processed.nativeWidth());
        assertEquals(1080, processed.nativeHeight());
      }
    }
  }
}
