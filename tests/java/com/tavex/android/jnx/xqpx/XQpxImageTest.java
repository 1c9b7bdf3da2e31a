package com.tavex.android.jnx.xqpx;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import android.graphics.Bitmap;
import com.tavex.android.jnx.qpx.Qpx;
import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.file.Files;
import javax.imageio.ImageIO;
import org.junit.BeforeClass;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

public class XQpxImageTest {
  @Rule public final TemporaryFolder folder = new TemporaryFolder();

  @BeforeClass
  public static void startEngine() {
    // Files go through the image engine, which the host starts.
    assertTrue(new Qpx().nativeInitialize() >= 0);
  }

  private static void assertRaisesWith(String text, Runnable call) {
    RuntimeException failure = assertThrows(RuntimeException.class, call::run);
    assertEquals(RuntimeException.class, failure.getClass());
    assertTrue(failure.getMessage(), failure.getMessage().contains(text));
  }

  @Test
  public void takesOnlyArgbBitmaps() {
    XQpxImage image = new XQpxImage();
    assertEquals(-1023, image.nativeCreate(Bitmap.createBitmap(4, 4, Bitmap.Config.RGB_565)));
    assertEquals(-1023, image.status());
    Bitmap recycled = Bitmap.createBitmap(4, 4, Bitmap.Config.ARGB_8888);
    recycled.recycle();
    assertEquals(-1024, image.nativeCreate(recycled));
  }

  @Test
  public void swapsRedAndBlueAndDropsAlphaFromBitmaps() {
    Bitmap bitmap = Bitmap.createPadded(3, 2, Bitmap.Config.ARGB_8888, 1);
    bitmap.eraseColor(0xFF000000);
    bitmap.setPixel(0, 0, 0x280A141E); // A 40, R 10, G 20, B 30
    try (XQpxImage image = new XQpxImage(bitmap)) {
      assertEquals(3, image.nativeChannels());
      assertEquals(3, image.nativeWidth());
      assertEquals(2, image.nativeHeight());
      // Stored as blue 30, green 20, red 10; back in a bitmap as red 10, green 20, blue 30, opaque.
      Bitmap back = image.nativeToBitmap();
      assertEquals(0xFF0A141E, back.getPixel(0, 0));
      assertTrue(!back.isLocked());
    }
  }

  @Test
  public void writesGreyAndKeepsAlphaInBitmaps() throws Exception {
    File pgm = folder.newFile("grey.pgm");
    Files.write(pgm.toPath(),
        new byte[] {'P', '5', '\n', '2', ' ', '2', '\n', '2', '5', '5', '\n', 7, 7, 7, 7});
    try (XQpxImage grey = new XQpxImage(pgm.getPath())) {
      assertEquals(1, grey.nativeChannels());
      assertEquals(0xFF070707, grey.nativeToBitmap().getPixel(1, 1));
    }
    File png = folder.newFile("alpha.png");
    BufferedImage translucent = new BufferedImage(2, 2, BufferedImage.TYPE_INT_ARGB);
    translucent.setRGB(0, 0, 0x80102030);
    ImageIO.write(translucent, "png", png);
    try (XQpxImage four = new XQpxImage(png.getPath())) {
      assertEquals(4, four.nativeChannels());
      assertEquals(0x80102030, four.nativeToBitmap().getPixel(0, 0));
    }
    assertNull(XQpxImage.empty().nativeToBitmap());
  }

  private static void fill(XQpxImage image, int color) {
    Bitmap bitmap =
        Bitmap.createBitmap(image.nativeWidth(), image.nativeHeight(), Bitmap.Config.ARGB_8888);
    bitmap.eraseColor(color);
    try (XQpxImage colour = new XQpxImage(bitmap)) {
      XQpxOperations.nativeRotateImage(colour.handle(), image.handle(), 0);
    }
  }

  @Test
  public void rejectsBadSizesWithTheirCondition() {
    assertRaisesWith("width > 0", () -> new XQpxImage(0, 10, 1));
    assertRaisesWith(
        "channels == 1 || channels == 3 || channels == 4", () -> new XQpxImage(10, 10, 2));
  }

  // Flat patches of 320 x 240 in luma and chroma, as a camera gives them.
  private static final int[][] PATCHES_YUV = {
      {81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {210, 16, 146}};

  private static int clamp(double value) {
    return (int) Math.max(0, Math.min(255, Math.round(value)));
  }

  @Test
  public void convertsNv21FramesPatchByPatch() {
    int width = 640, height = 480;
    byte[] frame = new byte[width * height * 3 / 2];
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        int[] patch = PATCHES_YUV[(y / 240) * 2 + x / 320];
        frame[y * width + x] = (byte) patch[0];
        if (y % 2 == 0 && x % 2 == 0) {
          int chroma = width * height + (y / 2) * width + x;
          frame[chroma] = (byte) patch[2];
          frame[chroma + 1] = (byte) patch[1];
        }
      }
    }
    try (XQpxImage image = new XQpxImage(frame, width, height)) {
      Bitmap bitmap = image.nativeToBitmap();
      for (int i = 0; i < 4; ++i) {
        int[] yuv = PATCHES_YUV[i];
        double luma = 1.164 * (yuv[0] - 16), u = yuv[1] - 128, v = yuv[2] - 128;
        int[] expected = {
            clamp(luma + 1.596 * v), clamp(luma - 0.813 * v - 0.391 * u), clamp(luma + 2.018 * u)};
        int color = bitmap.getPixel((i % 2) * 320 + 160, (i / 2) * 240 + 120);
        int[] found = {color >> 16 & 0xFF, color >> 8 & 0xFF, color & 0xFF};
        for (int c = 0; c < 3; ++c) {
          assertTrue(
              i + ": " + found[c] + " for " + expected[c], Math.abs(found[c] - expected[c]) <= 2);
        }
      }
    }
  }

  @Test
  public void refusesAShortNv21Frame() {
    assertRaisesWith("NV21", () -> new XQpxImage(new byte[100], 640, 480));
  }

  @Test
  public void readsAndWritesFiles() throws Exception {
    String png = folder.newFile("picture.png").getPath();
    try (XQpxImage image = new XQpxImage(30, 20, 3)) {
      fill(image, 0xFF336699);
      assertTrue(image.nativeToFile(png));
    }
    try (XQpxImage loaded = new XQpxImage(png)) {
      assertEquals(30, loaded.nativeWidth());
      assertEquals(0xFF336699, loaded.nativeToBitmap().getPixel(5, 5));
    }
    try (XQpxImage missing = new XQpxImage(folder.getRoot() + "/missing.png")) {
      assertEquals(0, missing.nativeWidth());
    }
  }

  @Test
  public void clonesDeeplyAndTurns() {
    try (XQpxImage image = new XQpxImage(3, 2, 3); XQpxImage turned = XQpxImage.empty()) {
      fill(image, 0xFF010203);
      try (XQpxImage clone = image.nativeClone()) {
        fill(image, 0xFFFFFFFF);
        assertEquals(0xFF010203, clone.nativeToBitmap().getPixel(0, 0));
      }
      XQpxOperations.nativeRotateImage(image.handle(), turned.handle(), 90);
      assertEquals(2, turned.nativeWidth());
      assertEquals(3, turned.nativeHeight());
      assertRaisesWith("Rotation for non-90 degree angles not defined yet",
          () -> XQpxOperations.nativeRotateImage(image.handle(), turned.handle(), 45));
    }
  }
}
