package com.tavex.android.jnx.machine_vision;

import static com.tavex.android.jnx.Failures.assertRaises;
import static com.tavex.android.jnx.machine_vision.Frames.assertCorners;
import static com.tavex.android.jnx.machine_vision.Frames.box;
import static com.tavex.android.jnx.machine_vision.Frames.card;
import static com.tavex.android.jnx.machine_vision.Frames.preview;
import static com.tavex.android.jnx.machine_vision.Frames.sampleWith;
import static com.tavex.android.jnx.machine_vision.Frames.track;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import android.graphics.Bitmap;
import com.tavex.android.jnx.machine_vision.CaptureGuidance.GuidanceSource;
import com.tavex.android.jnx.machine_vision.DetectedDocumentBoundary.DetectedBoundaryType;
import com.tavex.android.jnx.machine_vision.DetectedReferenceFeature.DetectedFeatureType;
import java.util.List;
import org.junit.After;
import org.junit.Before;
import org.junit.Test;

public class DocumentTrackerTest {
  private final DocumentTracker tracker = new DocumentTracker();

  @Before
  public void start() {
    tracker.nativeInitializeFromFile(Frames.SAMPLE_FILE, "Tracker");
  }

  @After
  public void close() {
    tracker.close();
  }

  private CaptureGuidance guidanceAfter(byte[] frame) {
    return new CaptureGuidance(track(tracker, frame).get(0), GuidanceSource.BEST_RECTANGLE);
  }

  @Test
  public void followsACardUntilItIsTakenAway() {
    byte[] frame = preview(card(0));
    for (int stable = 0; stable < 3; ++stable) {
      TrackedDocument document = track(tracker, frame).get(0);
      assertEquals("GenericSingleDetector", document.m_DetectorName);
      assertEquals(stable, document.m_ConsecutiveFramesStable);
      assertTrue(document.m_IsComplete && document.m_Boundary.m_AreAllEdgesConfident);
      assertEquals(DetectedBoundaryType.WHOLE_OBJECT, document.m_Boundary.m_BoundaryType);
      assertCorners(box(300, 150, 980, 580), document.m_Boundary.m_Corners, 6);
      assertEquals(680 * 430, document.m_Boundary.m_Area, 15000);
      assertEquals(DetectedFeatureType.NOT_FOUND, document.m_ReferenceFeature.m_FeatureType);
    }
    assertEquals(List.of(), track(tracker, preview((x, y) -> 50)));
  }

  @Test
  public void theCorridorDetectorFollowsACardWithItsOwnDefaults() {
    tracker.nativeInitializeFromString("<Configuration><Section name=\"Tracker\">"
            + "<Parm name=\"DetectorConfig\" type=\"string\" value=\"Bare\"/>"
            + "<Parm name=\"FrameHistorySize\" type=\"int\" value=\"3\"/>"
            + "<Parm name=\"MaxTrackedDocuments\" type=\"int\" value=\"1\"/></Section>"
            + "<Section name=\"Bare\">"
            + "<Parm name=\"DetectorType\" type=\"string\" value=\"CorridorDetector\"/>"
            + "</Section></Configuration>",
        "Tracker");
    byte[] frame = preview(card(0));
    for (int stable = 0; stable < 3; ++stable) {
      TrackedDocument document = track(tracker, frame).get(0);
      assertEquals("CorridorDetector", document.m_DetectorName);
      assertEquals(DetectedBoundaryType.WHOLE_OBJECT, document.m_Boundary.m_BoundaryType);
      // Each side lies on the outer border of its band of edges, found in cells of 3 pixels, and
      // each corner half a cell beyond: up to 8.5 pixels out.
      assertCorners(box(300, 150, 980, 580), document.m_Boundary.m_Corners, 10);
      assertEquals(stable, document.m_ConsecutiveFramesStable);
    }
    assertEquals(List.of(), track(tracker, preview((x, y) -> 50)));
    assertEquals(List.of(), track(tracker, new byte[frame.length - 1]));
  }

  @Test
  public void aCardPassingThroughLevelIsSteadyWithEveryEdgeType() {
    byte[] left = preview(card(-0.4));
    byte[] right = preview(card(0.4));
    byte[] turned = preview(card(10));
    for (String type :
        List.of("ColorEdge", "MainComponent", "MainComponentHLS", "MainComponentHSV",
            "MainComponentLuv", "MainComponentLab", "MaxColorVariation", "MaxColorVariationEdge")) {
      tracker.nativeInitializeFromString(sampleWith("Segmentor.EdgeType", type), "Tracker");
      assertTrue(type, guidanceAfter(left).nativeIsAspectRatioWithinLimits(1.58, 0.05));
      assertTrue(type, guidanceAfter(right).nativeIsAspectRatioWithinLimits(1.58, 0.05));
      assertEquals(type, 1, tracker.nativeDocuments().get(0).m_ConsecutiveFramesStable);
      assertEquals(type, -1, guidanceAfter(turned).nativeGetTurnGuidance(3), 0);
    }
  }

  @Test
  public void guidanceOutlivesItsTrackerAndTheSweepOfOthers() {
    CaptureGuidance guidance = guidanceAfter(preview(card(0)));
    TrackedDocument other = track(tracker, preview(card(10))).get(0);
    for (int i = 0; i < 300; ++i) {
      new CaptureGuidance(other, GuidanceSource.DOCUMENT_BOUNDARY);
      if (i % 100 == 0) {
        System.gc();
      }
    }
    tracker.close();

    assertCorners(box(300, 150, 980, 580), guidance.nativeGetDocumentRectangle(), 6);
    assertTrue(guidance.nativeIsTargetRectangleFilled(300, 150, 680, 430, 0.95, 1.1));
    assertTrue(guidance.nativeIsTargetRectangleBottomEdgeFilled(640, 0, 680, 430, 0.4, 0.6));
    assertTrue(guidance.nativeIsAspectRatioWithinLimits(0.63, 0.05, true));
    assertEquals(-1, guidance.nativeGetZoomGuidance(0, 0, 1280, 720, 0.5, 1), 0);
    assertEquals(-1, guidance.nativeGetHorizontalMovementGuidance(500, 0, 680, 430, 0.1), 0);
    assertEquals(1, guidance.nativeGetVerticalMovementGuidance(500, 0, 680, 430, 0.1), 0);
    boolean[] inView = new boolean[5];
    guidance.nativeAreEdgesInView(inView, 900, 720);
    assertArrayEquals(new boolean[] {false, true, false, false, false}, inView);
  }

  @Test
  public void aBadFrameLeavesTheFrameEmpty() {
    Bitmap bitmap = Bitmap.createPadded(8, 8, Bitmap.Config.ARGB_8888, 3);
    bitmap.setPixel(7, 7, 0x80102030);
    for (Runnable grabBadFrame :
        List.<Runnable>of(()
                              -> tracker.nativeGrabVideoFrame(new byte[100], 1280, 720),
            ()
                -> tracker.nativeGrabVideoFrame(null, 2, 2),
            () -> tracker.nativeGrabImageFrame(null))) {
      tracker.nativeGrabImageFrame(bitmap);
      assertEquals(0x80102030, tracker.nativeGetProcessedImage().getPixel(7, 7));
      grabBadFrame.run();
      assertNull(tracker.nativeGetProcessedImage());
      tracker.nativeProcessFrame();
    }
  }

  @Test
  public void failuresReachJavaAndResetRestoresTheSwitches() {
    tracker.nativeGrabVideoFrame(new byte[3], 1, 1); // OpenCV cannot reduce a single pixel.
    assertThrows(RuntimeException.class, tracker::nativeProcessFrame);

    String unknown = sampleWith("Generic.DetectorType", "Nothing");
    assertRaises("Nothing is not registered or valid.",
        () -> tracker.nativeInitializeFromString(unknown, "Tracker"));

    tracker.RunLocalSearch = true;
    tracker.RunRecognition = false;
    tracker.nativeReset();
    assertFalse(tracker.RunLocalSearch);
    assertTrue(tracker.RunRecognition);
    assertEquals("2.0", tracker.nativeGetVersion());
  }
}
