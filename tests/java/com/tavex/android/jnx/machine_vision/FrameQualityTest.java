package com.tavex.android.jnx.machine_vision;

import static com.tavex.android.jnx.Failures.assertRaises;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertThrows;

import android.graphics.Point;
import com.tavex.android.jnx.NotPoints;
import java.util.Vector;
import org.junit.Test;

public class FrameQualityTest {
  @Test
  public void findsAndPaintsAWhiteDisc() {
    try (GlareDetector glare = new GlareDetector()) {
      glare.nativeConfigure(Frames.SAMPLE_FILE, "Glare");
      // A twentieth of the frame.
      glare.nativeGrabImageFrame(
          Frames.bitmap((x, y) -> Math.hypot(x - 400, y - 300) < 121 ? 255 : 128));
      assertEquals(0.055, glare.nativeDetectGlare(), 0.015);
      assertEquals(1, glare.nativeGetGlareContours().size());
      assertEquals(1, glare.nativeGetGlareFraction(Frames.box(350, 250, 450, 350)), 0);
      glare.nativeRemoveGlare();
      assertEquals(0x80808080, glare.nativeGetProcessedImage().getPixel(400, 300));
      glare.nativeAdornFrame();
      assertEquals(0xCCCC33CC, glare.nativeGetProcessedImage().getPixel(400, 300));
    }
  }

  @Test
  public void findsADarkHalfInTheTrackersFrame() {
    try (DocumentTracker tracker = new DocumentTracker();
         ShadowDetector shadow = new ShadowDetector()) {
      shadow.nativeConfigureFromFile(Frames.SAMPLE_FILE, "Shadow");
      tracker.nativeGrabImageFrame(Frames.bitmap((x, y) -> x < 640 ? 60 : 200));
      shadow.nativeGrabVideoFrame(tracker.frameHandle());
      tracker.nativeReleaseFrame();
      assertEquals(0.5, shadow.nativeDetectShadows(), 0.02);
      assertEquals(130, shadow.nativeAverageLightness(), 1);
      assertEquals(0.25, shadow.nativeDetectShadows(Frames.box(440, 100, 1240, 600)), 0.02);
      assertEquals(1, shadow.nativeGetShadowContours().size());
    }
  }

  @Test
  public void refusesCornersThatAreNotPointsAndMeasuresNothing() {
    try (GlareDetector glare = new GlareDetector(); ShadowDetector shadow = new ShadowDetector()) {
      glare.nativeConfigure(Frames.SAMPLE_FILE, "Glare");
      glare.nativeGrabImageFrame(
          Frames.bitmap((x, y) -> Math.hypot(x - 400, y - 300) < 121 ? 255 : 128));
      glare.nativeDetectGlare();
      shadow.nativeConfigureFromFile(Frames.SAMPLE_FILE, "Shadow");
      shadow.nativeGrabImageFrame(Frames.bitmap((x, y) -> x < 640 ? 60 : 200));
      Vector<Point> document = Frames.box(440, 100, 1240, 600);
      double shadowShare = shadow.nativeDetectShadows(document);
      Vector<Vector<Point>> shadows = shadow.nativeGetShadowContours();

      for (NotPoints.Corners corners : NotPoints.cases()) {
        assertRaises(corners.message, () -> shadow.nativeDetectShadows(corners.vector()));
        assertEquals(corners.toString(), shadows, shadow.nativeGetShadowContours());
        assertRaises(corners.message, () -> glare.nativeGetGlareFraction(corners.vector()));
      }
      assertEquals(shadowShare, shadow.nativeDetectShadows(document), 0);
      assertEquals(1, glare.nativeGetGlareFraction(Frames.box(350, 250, 450, 350)), 0);
    }
  }

  @Test
  public void eachClassReportsFailuresInItsOwnWay() {
    try (GlareDetector glare = new GlareDetector(); ShadowDetector shadow = new ShadowDetector()) {
      glare.nativeGrabImageFrame(null);
      assertNull(glare.nativeGetProcessedImage());
      assertThrows(RuntimeException.class, glare::nativeDetectGlare);
      assertRaises("[03004]", () -> glare.nativeConfigure(Frames.SAMPLE_FILE, "Shadow"));

      assertRaises("Java_com_tavex_android_jnx_machine_1vision_ShadowDetector_"
              + "nativeGrabImageFrame: Could not get bitmap info.",
          () -> shadow.nativeGrabImageFrame(null));
      assertNull(shadow.nativeGetProcessedImage());
      assertRaises("ShadowDetector: Only color images", shadow::nativeDetectShadows);
      assertEquals("3.5.0.934", shadow.nativeGetVersion());
    }
  }
}
