package com.tavex.android.jnx.xqpx;

import static com.tavex.android.jnx.Failures.assertRaises;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import android.graphics.Bitmap;
import android.graphics.Point;
import android.graphics.Rect;
import com.tavex.android.jnx.NotPoints;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import org.junit.Test;

public class XQpxGlareRemoverTest {
  private static String settings(int algorithm) {
    return "<Configuration><Section name=\"Glare\"><Parm name=\"GlareAlgorithm\" type=\"int\" "
        + "value=\"" + algorithm + "\"/></Section></Configuration>";
  }

  private static ArrayList<Point> corners(int count) {
    List<Point> all =
        List.of(new Point(10, 10), new Point(90, 10), new Point(90, 90), new Point(10, 90));
    return new ArrayList<>(all.subList(0, count));
  }

  /** Dark, with a white disc of 2 per cent of the picture in its middle. */
  private static XQpxImage discImage() {
    Bitmap bitmap = Bitmap.createBitmap(400, 400, Bitmap.Config.ARGB_8888);
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 400; ++x) {
        boolean inside = (x - 200) * (x - 200) + (y - 200) * (y - 200) <= 32 * 32;
        bitmap.setPixel(x, y, inside ? 0xFFFFFFFF : 0xFF1E1E1E);
      }
    }
    return new XQpxImage(bitmap);
  }

  /** Without features to match. */
  private static XQpxImage flat() {
    Bitmap bitmap = Bitmap.createBitmap(100, 100, Bitmap.Config.ARGB_8888);
    bitmap.eraseColor(0xFF808080);
    return new XQpxImage(bitmap);
  }

  /**
   * A document of random cells on a dark canvas, its top-left corner at (left, 70), with a white
   * spot of glare at (spotX, spotY) on it.
   */
  private static XQpxImage shot(int left, int spotX, int spotY) {
    Bitmap bitmap = Bitmap.createBitmap(400, 480, Bitmap.Config.ARGB_8888);
    bitmap.eraseColor(0xFF141414);
    Random random = new Random(7);
    for (int cellY = 0; cellY < 320; cellY += 8) {
      for (int cellX = 0; cellX < 240; cellX += 8) {
        int level = 40 + random.nextInt(150);
        int color = 0xFF000000 | level << 16 | (level * 9 / 10) << 8 | (level * 8 / 10);
        for (int y = cellY; y < cellY + 8; ++y) {
          for (int x = cellX; x < cellX + 8; ++x) {
            bitmap.setPixel(left + x, 70 + y, color);
          }
        }
      }
    }
    for (int y = -18; y <= 18; ++y) {
      for (int x = -18; x <= 18; ++x) {
        if (x * x + y * y <= 18 * 18) {
          bitmap.setPixel(left + spotX + x, 70 + spotY + y, 0xFFFFFFFF);
        }
      }
    }
    return new XQpxImage(bitmap);
  }

  private static ArrayList<Point> documentAt(int left) {
    return new ArrayList<>(List.of(new Point(left, 70), new Point(left + 240, 70),
        new Point(left + 240, 390), new Point(left, 390)));
  }

  @Test
  public void removesGlareAndKeepsTheLastError() {
    try (XQpxGlareRemover remover = new XQpxGlareRemover(); XQpxImage first = shot(60, 60, 80);
         XQpxImage second = shot(80, 170, 240)) {
      remover.nativeInitializeFromString(settings(3));
      assertNull(remover.nativeRemoveGlareUsing(
          "Glare", first.handle(), documentAt(60), second.handle(), documentAt(80)));
      remover.nativeInitializeFromString(settings(1));
      try (XQpxImage result = remover.nativeRemoveGlareUsing(
               "Glare", first.handle(), documentAt(60), second.handle(), documentAt(80))) {
        assertEquals(400, result.nativeWidth());
        // In the first shot's frame, its spot is gone; the input still shows it.
        Bitmap pixels = result.nativeToBitmap();
        assertTrue(Integer.toHexString(pixels.getPixel(120, 150)),
            (pixels.getPixel(120, 150) & 0xFF) < 200);
        assertEquals(0xFFFFFFFF, first.nativeToBitmap().getPixel(120, 150));
      }
      // A success leaves the text of the last failure.
      assertEquals("Incorrect Algorithm Selection", remover.nativeGetError());
    }
  }

  @Test
  public void measuresGlare() {
    try (XQpxGlareRemover remover = new XQpxGlareRemover(); XQpxImage image = discImage()) {
      remover.nativeInitializeFromString(settings(1));
      float whole = remover.nativeGetGlareFraction("Glare", image.handle(), new Rect());
      assertTrue(String.valueOf(whole), whole > 0.02f && whole < 0.03f);
      assertEquals(
          0, remover.nativeGetGlareFraction("Glare", image.handle(), new Rect(0, 0, 100, 100)), 0);
      // A tall narrow region through the disc, which covers about 30 per cent of it.
      float tall =
          remover.nativeGetGlareFraction("Glare", image.handle(), new Rect(180, 100, 220, 300));
      assertTrue(String.valueOf(tall), tall > 0.27f && tall < 0.33f);
      // Regions not inside the image. The widths and heights of the first four wrap round in int
      // (-1, 2147483596, 2147483596 and 1), and those of the middle three wrap their right or
      // bottom end round again, to inside the image.
      int min = Integer.MIN_VALUE;
      int max = Integer.MAX_VALUE;
      for (Rect outside : List.of(new Rect(min, 0, max, 10), new Rect(100, 0, -2147483600, 10),
               new Rect(0, 100, 10, -2147483600), new Rect(max, max, min, min),
               new Rect(300, 300, 500, 500), new Rect(50, 50, 10, 100))) {
        RuntimeException raised = assertThrows(outside.toString(), RuntimeException.class,
            () -> remover.nativeGetGlareFraction("Glare", image.handle(), outside));
        assertTrue(raised.getMessage(), raised.getMessage().contains("roi"));
      }
    }
  }

  @Test
  public void refusesCornersThatAreNotPointsAndRemovesNothing() {
    try (XQpxGlareRemover remover = new XQpxGlareRemover(); XQpxImage first = flat();
         XQpxImage second = flat()) {
      remover.nativeInitializeFromString(settings(0));
      assertNull(remover.nativeRemoveGlareUsing(
          "Glare", first.handle(), corners(4), second.handle(), corners(4)));
      // A run of this algorithm would set another error.
      remover.nativeInitializeFromString(settings(2));
      for (NotPoints.Corners bad : NotPoints.cases()) {
        assertRaises(bad.message,
            ()
                -> remover.nativeRemoveGlareUsing(
                    "Glare", first.handle(), bad.arrayList(), second.handle(), corners(4)));
        assertRaises(bad.message,
            ()
                -> remover.nativeRemoveGlareUsing(
                    "Glare", first.handle(), corners(4), second.handle(), bad.arrayList()));
        assertEquals(bad.toString(), "Incorrect Algorithm Selection", remover.nativeGetError());
      }
      assertNull(remover.nativeRemoveGlareUsing(
          "Glare", first.handle(), corners(4), second.handle(), corners(4)));
      assertEquals("No Match Features Found", remover.nativeGetError());
    }
  }

  @Test
  public void reportsWhatItCannotDo() {
    try (XQpxGlareRemover remover = new XQpxGlareRemover(); XQpxImage first = flat();
         XQpxImage second = flat()) {
      remover.nativeInitializeFromString(settings(3));
      assertNull(remover.nativeRemoveGlareUsing(
          "Glare", first.handle(), corners(4), second.handle(), corners(4)));
      assertEquals("Incorrect Algorithm Selection", remover.nativeGetError());
      assertThrows(IndexOutOfBoundsException.class,
          ()
              -> remover.nativeRemoveGlareUsing(
                  "Glare", first.handle(), corners(3), second.handle(), corners(4)));
      // Another remover shares the configuration and the last error.
      try (XQpxGlareRemover other = new XQpxGlareRemover()) {
        assertEquals("Incorrect Algorithm Selection", other.nativeGetError());
        other.nativeInitializeFromString(settings(2));
      }
      assertNull(remover.nativeRemoveGlareUsing(
          "Glare", first.handle(), corners(4), second.handle(), corners(4)));
      assertEquals("No Match Features Found", remover.nativeGetError());
      // A document reaching out of its image, so far that its box's right side wraps round.
      ArrayList<Point> outside = new ArrayList<>(List.of(new Point(10, 10),
          new Point(Integer.MAX_VALUE, 10), new Point(Integer.MAX_VALUE, 90), new Point(10, 90)));
      RuntimeException raised = assertThrows(RuntimeException.class,
          ()
              -> remover.nativeRemoveGlareUsing(
                  "Glare", first.handle(), outside, second.handle(), corners(4)));
      assertTrue(raised.getMessage(), raised.getMessage().contains("roi"));
    }
  }
}
