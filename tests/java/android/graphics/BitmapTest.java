package android.graphics;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import com.tavex.android.jnx.qpx.Qpx;
import com.tavex.android.jnx.qpx.QpxImage;
import java.lang.reflect.Field;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.Test;

public class BitmapTest {
  private static final long MIB = 1 << 20;

  private static long residentBytes() throws Exception {
    String[] pages = Files.readString(Path.of("/proc/self/statm")).trim().split(" ");
    return Long.parseLong(pages[1]) * 4096;
  }

  @Test
  public void recyclingFreesThePixelsAtOnce() throws Exception {
    assertTrue(new Qpx().nativeInitialize() >= 0);
    try (QpxImage image = new QpxImage()) {
      int side = 4096;
      assertEquals(0, image.fromGrayscale(new byte[side * side], side, side, 100));
      // Each bitmap's 64 MiB are all written by native code, and so resident until freed.
      image.nativeToBitmap().recycle();
      long before = residentBytes();
      for (int i = 0; i < 40; ++i) {
        image.nativeToBitmap().recycle();
      }
      // Kept, they would be 2560 MiB; a sanitizer holds back up to 256 MiB of freed memory.
      long grown = residentBytes() - before;
      assertTrue(grown / MIB + " MiB more", grown < 1024 * MIB);
    }
  }

  /** Counts a lock, or an unlock, as native code does through the field it reads by name. */
  private static void addLocks(Bitmap bitmap, int count) throws Exception {
    Field locks = Bitmap.class.getDeclaredField("locks");
    locks.setAccessible(true);
    locks.setInt(bitmap, locks.getInt(bitmap) + count);
  }

  @Test
  public void lockedPixelsOutliveAnAttemptToRecycle() throws Exception {
    Bitmap bitmap = Bitmap.createBitmap(2, 2, Bitmap.Config.RGB_565);
    bitmap.setPixel(0, 1, 0xFFF80000);
    addLocks(bitmap, 1);
    assertTrue(bitmap.isLocked());
    assertThrows(IllegalStateException.class, bitmap::recycle);
    assertEquals(0xFFF80000, bitmap.getPixel(0, 1));
    addLocks(bitmap, -1);
    assertFalse(bitmap.isLocked());
    bitmap.recycle();
    assertThrows(IllegalStateException.class, () -> bitmap.getPixel(0, 1));
  }

  @Test
  public void aRecycledBitmapRefusesItsPixels() {
    Bitmap bitmap = Bitmap.createBitmap(3, 2, Bitmap.Config.ARGB_8888);
    bitmap.setPixel(1, 1, 0xFF102030);
    assertEquals(0xFF102030, bitmap.getPixel(1, 1));
    bitmap.recycle();
    bitmap.recycle();
    assertThrows(IllegalStateException.class, () -> bitmap.getPixel(1, 1));
    assertThrows(IllegalStateException.class, () -> bitmap.setPixel(1, 1, 0));
    try (QpxImage image = new QpxImage()) {
      assertEquals(-1024, image.nativeFromBitmap(bitmap, 100));
    }
  }
}
