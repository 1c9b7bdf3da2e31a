package com.tavex.android.jnx.xqpx;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import android.graphics.Bitmap;
import android.graphics.Point;
import android.graphics.Rect;
import java.util.ArrayList;
import java.util.List;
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

  @Test
  public void measuresGlare() {
    try (XQpxGlareRemover remover = new XQpxGlareRemover(); XQpxImage image = discImage()) {
      remover.nativeInitializeFromString(settings(1));
      float whole = remover.nativeGetGlareFraction("Glare", image.handle(), new Rect());
      assertTrue(String.valueOf(whole), whole > 0.02f && whole < 0.03f);
      assertEquals(
          0, remover.nativeGetGlareFraction("Glare", image.handle(), new Rect(0, 0, 100, 100)), 0);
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
      assertThrows(RuntimeException.class,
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
    }
  }
}
