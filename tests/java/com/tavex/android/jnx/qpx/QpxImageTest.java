package com.tavex.android.jnx.qpx;

import static com.tavex.android.jnx.Failures.assertRaises;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import android.graphics.Bitmap;
import java.util.Arrays;
import java.util.function.IntBinaryOperator;
import org.junit.After;
import org.junit.BeforeClass;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

public class QpxImageTest {
  private static final int OPAQUE = 0xFF000000;
  private static final int BAD_PARAMETER = -9;

  @Rule public final TemporaryFolder folder = new TemporaryFolder();

  private final QpxImage image = new QpxImage();
  private final QpxImage target = new QpxImage();

  @BeforeClass
  public static void startEngine() {
    assertTrue(new Qpx().nativeInitialize() >= 0);
  }

  @After
  public void dispose() {
    image.close();
    target.close();
  }

  private static void assertShows(QpxImage image, int width, int height, IntBinaryOperator color) {
    Bitmap bitmap = image.nativeToBitmap();
    assertEquals(0, image.status());
    assertEquals(width + " x " + height, bitmap.getWidth() + " x " + bitmap.getHeight());
    assertFalse(bitmap.isLocked());
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        assertEquals(x + ", " + y, OPAQUE | color.applyAsInt(x, y), bitmap.getPixel(x, y));
      }
    }
  }

  private static int gray(int level) {
    return level * 0x010101;
  }

  private void fillWithThreeRows() {
    byte light = (byte) 200;
    assertEquals(0,
        image.fromGrayscale(new byte[] {0, 0, 0, 100, 100, 100, light, light, light}, 3, 3, 100));
  }

  @Test
  public void aPaddedBitmapSurvivesAFile() {
    IntBinaryOperator color = (x, y) -> 0x80000000 | 6 * x << 16 | 11 * y << 8 | x + y;
    Bitmap bitmap = Bitmap.createPadded(37, 21, Bitmap.Config.ARGB_8888, 3);
    for (int i = 0; i < 37 * 21; ++i) {
      bitmap.setPixel(i % 37, i / 37, color.applyAsInt(i % 37, i / 37));
    }
    assertEquals(0, image.nativeFromBitmap(bitmap, 200));
    assertFalse(bitmap.isLocked());
    assertShows(image, 37, 21, color);

    String path = folder.getRoot() + "/é.png";
    assertEquals(0, image.nativeToFile(path));
    assertEquals(0, target.nativeFromFile(path));
    assertShows(target, 37, 21, color);
    assertRaises("QpxWrapper::toFile(): Bad quality value", () -> image.nativeToFile(path, 0));
  }

  @Test
  public void aPreviewFrameHasRedChromaFirst() {
    byte[] frame = new byte[6 * 4 * 3 / 2];
    Arrays.fill(frame, (byte) 81);
    for (int i = 6 * 4; i < frame.length; ++i) {
      frame[i] = (byte) (i % 2 == 0 ? 240 : 90);
    }
    assertEquals(0, image.fromNv21(frame, 6, 4, 72));
    assertShows(image, 6, 4, (x, y) -> 0xFE0000);
  }

  @Test
  public void refusedInputLeavesTheImageAsItWas() {
    assertNull(image.nativeToBitmap());
    assertEquals(BAD_PARAMETER, image.status());

    fillWithThreeRows();
    Bitmap recycled = Bitmap.createBitmap(4, 4, Bitmap.Config.ARGB_8888);
    recycled.recycle();
    assertEquals(-1024, image.nativeFromBitmap(recycled, 100));
    assertEquals(-1024, image.nativeFromBitmap(null, 100));
    assertEquals(
        -1023, image.nativeFromBitmap(Bitmap.createBitmap(4, 4, Bitmap.Config.RGB_565), 100));
    assertEquals(-1023, image.status());
    for (int[] size : new int[][] {{3, 2}, {2, 3}, {4, 4}, {-2, -2}, {0, 0}, {65536, 65536}}) {
      assertEquals(BAD_PARAMETER, image.fromNv21(new byte[23], size[0], size[1], 100));
    }
    assertEquals(BAD_PARAMETER, image.fromGrayscale(new byte[8], 3, 3, 100));
    assertEquals(BAD_PARAMETER, image.fromGrayscale(null, 3, 3, 100));
    assertRaises("The native object is null.", () -> image.nativeScale(0, 0, 0, 0.5));
    assertShows(image, 3, 3, (x, y) -> gray(100 * y));
  }

  @Test
  public void scalesByAFactorEvenIntoItself() {
    fillWithThreeRows();
    for (QpxImage result : new QpxImage[] {target, image}) {
      image.nativeScale(0, 0, result.handle(), 2.0 / 3);
      assertEquals(0, image.status());
      assertShows(result, 2, 2, (x, y) -> gray(y == 0 ? 33 : 166));
    }
  }

  @Test
  public void scalesAStripIntoABox() {
    byte[] strip = new byte[600 * 20];
    Arrays.fill(strip, (byte) 90);
    image.fromGrayscale(strip, 600, 20, 100);
    image.nativeScale(300, 300, target.handle(), 0);
    assertEquals(0, image.status());
    assertShows(target, 300, 300, (x, y) -> gray(90));
  }
}
