package com.tavex.android.jnx.xqpx;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;
import static org.junit.Assume.assumeFalse;

import android.graphics.Point;
import com.tavex.android.jnx.xqpx.Detection.XQpxMultiDetector;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.List;
import org.junit.Test;

public class XQpxDetectionTest {
  private static void assertRaisesWith(String text, Runnable call) {
    RuntimeException failure = assertThrows(RuntimeException.class, call::run);
    assertEquals(RuntimeException.class, failure.getClass());
    assertTrue(failure.getMessage(), failure.getMessage().contains(text));
  }

  /** A multi-detector section "Multi" over sections "D0", "D1"... of these types. */
  private static String configuration(String mode, String... types) {
    StringBuilder xml = new StringBuilder("<Configuration><Section name=\"Multi\">"
        + "<Parm name=\"DetectorType\" type=\"string\" value=\"MultiDetector\"/>"
        + "<Parm name=\"Mode\" type=\"string\" value=\"" + mode + "\"/>"
        + "<List name=\"DetectorConfigurations\">");
    for (int i = 0; i < types.length; ++i) {
      xml.append("<Parm type=\"string\" value=\"D").append(i).append("\"/>");
    }
    xml.append("</List></Section>");
    for (int i = 0; i < types.length; ++i) {
      xml.append("<Section name=\"D")
          .append(i)
          .append("\"><Parm name=\"DetectorType\" ")
          .append("type=\"string\" value=\"")
          .append(types[i])
          .append("\"/></Section>");
    }
    return xml.append("</Configuration>").toString();
  }

  @Test
  public void copiesResultsIntoJavaObjects() {
    long address = NativeDocuments.create(new float[] {10.9f, -0.5f, 20, 0, 20, 9.99f, 0, 10},
        new float[] {0.5f, 0.6f, 0.7f, 0.8f}, 2, new float[] {1, 2, 3, 4});
    try {
      XQpxDocument document = new XQpxDocument(address);
      assertEquals("MRFDetector", document.detector());
      assertEquals(List.of(new Point(10, 0), new Point(20, 0), new Point(20, 9), new Point(0, 10)),
          document.boundary().corners());
      assertArrayEquals(new float[] {0.5f, 0.6f, 0.7f, 0.8f}, document.boundary().confidences(), 0);
      assertEquals(XQpxDocumentLandmark.LandmarkType.MRZ, document.landmark().type());
      assertEquals(List.of(new Point(1, 2), new Point(3, 4)), document.landmark().corners());
      assertTrue(document.landmark().projectedCorners().isEmpty());
    } finally {
      NativeDocuments.delete(address);
    }
    for (int type : new int[] {0, 7, -1}) {
      long unknown = NativeDocuments.create(new float[0], new float[0], type, new float[0]);
      assertEquals(
          XQpxDocumentLandmark.LandmarkType.NOT_FOUND, new XQpxDocument(unknown).landmark().type());
      NativeDocuments.delete(unknown);
    }
  }

  @Test
  public void reportsConfigurationFaults() {
    try (XQpxMultiDetector detector = new XQpxMultiDetector();
         XQpxImage image = new XQpxImage(8, 8, 3)) {
      assertRaisesWith("Configuration is invalid (incorrect mode)",
          () -> detector.nativeInitializeFromString(configuration("video_lo"), "Multi"));
      assertRaisesWith("[03002]", () -> detector.nativeInitializeFromString("<Config", "Multi"));
      detector.nativeInitializeFromString(configuration("Still", "ExampleDetector"), "Multi");
      assertRaisesWith("ExampleDetector is not registered or valid.",
          () -> detector.nativeProcess(image.handle()));
      assertRaisesWith(
          "[03001]", () -> detector.nativeInitializeFromFile("/no/such/file.xml", "Multi"));
    }
  }

  @Test
  public void readsTheExampleConfiguration() throws Exception {
    String file =
        Paths.get(System.getProperty("docsight.root"), "examples", "config", "detection.xml")
            .toString();
    assertTrue(Files.exists(Paths.get(file)));
    try (XQpxMultiDetector detector = new XQpxMultiDetector()) {
      detector.nativeInitializeFromFile(file, "Detection.Still");
      detector.nativeInitializeFromFile(file, "Detection.Video");
    }
  }

  @Test
  public void handsOutImagesThatOutliveEachOther() {
    try (XQpxMultiDetector detector = new XQpxMultiDetector()) {
      detector.nativeInitializeFromString(configuration("Still"), "Multi");
      XQpxImage input = new XQpxImage(30, 20, 3);
      detector.nativeProcess(input.handle());
      // Nothing was found: the processed image is the input, sharing its pixels.
      XQpxImage processed = detector.nativeGetProcessedImage();
      processed.close();
      assertEquals(30, input.nativeWidth());
      XQpxImage again = detector.nativeGetProcessedImage();
      input.close();
      assertEquals(30, again.nativeWidth());
      again.close();
      assertEquals("", detector.nativeGetDocument().detector());
    }
  }

  private static long residentKilobytes() throws Exception {
    for (String line : Files.readAllLines(Paths.get("/proc/self/status"))) {
      if (line.startsWith("VmRSS:")) {
        return Long.parseLong(line.replaceAll("[^0-9]", ""));
      }
    }
    throw new AssertionError("no VmRSS");
  }

  @Test
  public void keepsItsMemoryOverManyFrames() throws Exception {
    assumeFalse("the address sanitizer holds freed memory back on purpose",
        String.valueOf(System.getenv("LD_PRELOAD")).contains("asan"));
    try (XQpxMultiDetector detector = new XQpxMultiDetector()) {
      detector.nativeInitializeFromString(configuration("Video_Hi"), "Multi");
      // One buffer for all frames, so that the virtual machine's heap does not grow with them.
      byte[] nv21 = new byte[320 * 360];
      long before = 0;
      for (int frame = 0; frame < 1200; ++frame) {
        if (frame == 200) {
          System.gc();
          before = residentKilobytes();
        }
        try (XQpxImage image = new XQpxImage(nv21, 320, 240)) {
          detector.nativeProcess(image.handle());
          assertEquals("", detector.nativeGetDocument().detector());
        }
      }
      System.gc();
      long grown = residentKilobytes() - before;
      assertTrue(grown + " kB", grown < 4096);
    }
  }
}
