package com.tavex.android.jnx.machine_vision;

import static com.tavex.android.jnx.machine_vision.Frames.HEIGHT;
import static com.tavex.android.jnx.machine_vision.Frames.WIDTH;
import static com.tavex.android.jnx.machine_vision.Frames.assertCorners;
import static com.tavex.android.jnx.machine_vision.Frames.box;
import static com.tavex.android.jnx.machine_vision.Frames.preview;
import static com.tavex.android.jnx.machine_vision.Frames.track;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import android.graphics.Point;
import com.tavex.android.jnx.machine_vision.DetectedDocumentBoundary.DetectedBoundaryType;
import com.tavex.android.jnx.machine_vision.DetectedReferenceFeature.DetectedFeatureType;
import com.tavex.android.jnx.qpx.Qpx;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import org.junit.After;
import org.junit.BeforeClass;
import org.junit.Test;

/** The corridor, MRZ and cheque detectors, as the tracker's natives report them. */
public class DocumentDetectorsTest {
  private enum Picture { PASSPORT, PERSONAL_CHEQUE, BUSINESS_CHEQUE }

  /** A side is put at the outer border of its edge, up to four cells of 3 pixels away. */
  private static final int CORRIDOR_TOLERANCE = 12;

  private static byte[] pictures;
  private final DocumentTracker tracker = new DocumentTracker();

  @BeforeClass
  public static void startEngine() throws IOException {
    assertEquals(0, new Qpx().nativeInitialize());
    pictures = Files.readAllBytes(Path.of(System.getProperty("docsight.previews")));
  }

  @After
  public void close() {
    tracker.close();
  }

  private void use(String section) {
    tracker.nativeInitializeFromString(
        Frames.sampleWith("Tracker.DetectorConfig", section), "Tracker");
  }

  /** The picture, turned clockwise. */
  private TrackedDocument show(Picture picture, int quarters) {
    int width = quarters % 2 == 0 ? WIDTH : HEIGHT;
    byte[] frame = new byte[WIDTH * HEIGHT * 3 / 2];
    Arrays.fill(frame, (byte) 128);
    for (int i = 0; i < WIDTH * HEIGHT; ++i) {
      int turned = quarters % 2 == 0 ? i : i % WIDTH * HEIGHT + HEIGHT - 1 - i / WIDTH;
      frame[quarters < 2 ? turned : WIDTH * HEIGHT - 1 - turned] =
          pictures[picture.ordinal() * WIDTH * HEIGHT + i];
    }
    tracker.nativeGrabVideoFrame(frame, width, WIDTH * HEIGHT / width);
    tracker.nativeProcessFrame();
    return tracker.nativeDocuments().get(0);
  }

  private static List<Point> passportCorners(int quarters) {
    return quarters % 2 == 0 ? box(197, 48, 1083, 671) : box(48, 197, 671, 1083);
  }

  @Test
  public void theCorridorDetectorFollowsACardUntilItIsTakenAway() {
    use("Corridor");
    byte[] frame = preview(Frames.card(0));
    for (int stable = 0; stable < 3; ++stable) {
      TrackedDocument card = track(tracker, frame).get(0);
      assertEquals(DetectedBoundaryType.WHOLE_OBJECT, card.m_Boundary.m_BoundaryType);
      assertCorners(box(300, 150, 980, 580), card.m_Boundary.m_Corners, CORRIDOR_TOLERANCE);
      assertEquals(stable, card.m_ConsecutiveFramesStable);
    }
    assertEquals(List.of(), track(tracker, preview((x, y) -> 50)));
    track(tracker, frame);
    // A short array leaves the frame empty, and processing an empty frame changes nothing.
    List<TrackedDocument> kept = track(tracker, new byte[100]);
    assertEquals(1, kept.size());
    assertCorners(box(300, 150, 980, 580), kept.get(0).m_Boundary.m_Corners, CORRIDOR_TOLERANCE);
  }

  @Test
  public void aPassportIsFoundAndReadInEveryQuarterTurn() {
    int[] directions = {1, 3, 2, 4};
    for (int quarters = 0; quarters < 4; ++quarters) {
      use("Mrz");
      tracker.RunRecognition = true;
      TrackedDocument passport = show(Picture.PASSPORT, quarters);
      DetectedReferenceFeature zone = passport.m_ReferenceFeature;
      assertEquals(DetectedFeatureType.PASSPORT, zone.m_FeatureType);
      assertEquals(directions[quarters], zone.m_Direction);
      assertEquals(180, zone.m_DPI, 15);
      assertEquals(List.of("P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                       "L898902C36UTO7408122F1204159ZE184226B<<<<<10"),
          zone.m_Values);
      assertEquals(2, zone.m_TextLineCorners.size());
      for (Point corner : zone.m_TextLineCorners.get(1)) {
        assertEquals(
            corner.x, Math.max(zone.m_Region.left, Math.min(corner.x, zone.m_Region.right)), 1);
        assertEquals(
            corner.y, Math.max(zone.m_Region.top, Math.min(corner.y, zone.m_Region.bottom)), 1);
      }
      assertCorners(passportCorners(quarters), zone.m_ProjectedCorners, 60);
      assertArrayEquals(
          new boolean[] {true, false, true, true}, passport.m_Boundary.m_IsEdgeConfident);

      use("MrzCorridor");
      DetectedDocumentBoundary boundary = show(Picture.PASSPORT, quarters).m_Boundary;
      assertTrue(boundary.m_AreAllEdgesConfident);
      assertCorners(passportCorners(quarters), boundary.m_Corners, CORRIDOR_TOLERANCE);
    }
  }

  @Test
  public void theCodeLineTellsTheKindOfCheque() {
    use("Cheque");
    assertEquals(DetectedFeatureType.PERSONAL_CHECK,
        show(Picture.PERSONAL_CHEQUE, 0).m_ReferenceFeature.m_FeatureType);
    assertEquals(DetectedFeatureType.BUSINESS_CHECK,
        show(Picture.BUSINESS_CHEQUE, 0).m_ReferenceFeature.m_FeatureType);
    byte[] back = preview((x, y) -> Math.abs(x - 640) < 540 && Math.abs(y - 360) < 247 ? 220 : 50);
    assertEquals("CheckBackDetector", track(tracker, back).get(0).m_DetectorName);
  }
}
