package android.graphics;

import com.tavex.android.jnx.NativeLibrary;
import java.lang.ref.Cleaner;
import java.lang.ref.Reference;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;

/**
 * Stands in for Android's bitmap on other hosts. Colours are ints of the form 0xAARRGGBB. The
 * pixels lie outside the Java heap, as on Android: {@link #recycle} gives them back at once, and a
 * bitmap that nobody recycles gives them back when it is collected.
 */
public final class Bitmap {
  static {
    NativeLibrary.load();
  }

  private static final Cleaner PIXEL_FREER = Cleaner.create();

  public enum Config {
    ARGB_8888(1, 4),
    RGB_565(4, 2);

    private final int format;
    private final int bytesPerPixel;

    Config(int format, int bytesPerPixel) {
      this.format = format;
      this.bytesPerPixel = bytesPerPixel;
    }
  }

  private final Config config;

  // platform/android reads these by name.
  private final int width;
  private final int height;
  private final int rowBytes;
  private final int format;
  private ByteBuffer pixels;
  private int locks;
  private final Cleaner.Cleanable freeing;

  private Bitmap(int width, int height, Config config, int padding) {
    if (width <= 0 || height <= 0) {
      throw new IllegalArgumentException("width and height must be > 0");
    }
    this.config = config;
    this.width = width;
    this.height = height;
    format = config.format;
    rowBytes = Math.multiplyExact(width + padding, config.bytesPerPixel);
    pixels = nativeAllocate(Math.multiplyExact(rowBytes, height));
    pixels.order(ByteOrder.LITTLE_ENDIAN);
    freeing = PIXEL_FREER.register(this, new Freeing(pixels));
  }

  /** Frees the pixels once, on recycling or after collection; holds no reference to the bitmap. */
  private static final class Freeing implements Runnable {
    private final ByteBuffer pixels;

    Freeing(ByteBuffer pixels) {
      this.pixels = pixels;
    }

    @Override
    public void run() {
      nativeFree(pixels);
    }
  }

  public static Bitmap createBitmap(int width, int height, Config config) {
    return new Bitmap(width, height, config, 0);
  }

  /** A bitmap with unused pixels at the end of each row, as some phones make them. */
  public static Bitmap createPadded(int width, int height, Config config, int paddingPixels) {
    return new Bitmap(width, height, config, paddingPixels);
  }

  public int getWidth() {
    return width;
  }

  public int getHeight() {
    return height;
  }

  public int getRowBytes() {
    return rowBytes;
  }

  public Config getConfig() {
    return config;
  }

  /** Whether native code has locked the pixels and not yet unlocked them. */
  public boolean isLocked() {
    return locks > 0;
  }

  /**
   * Frees the pixels at once; they then cannot be locked, read or written. Recycling again does
   * nothing. Native code that has locked the pixels keeps them: recycling then throws.
   */
  public void recycle() {
    if (isLocked()) {
      throw new IllegalStateException("cannot recycle a bitmap whose pixels are locked");
    }
    pixels = null;
    freeing.clean();
  }

  public int getPixel(int x, int y) {
    ByteBuffer pixels = pixels();
    try {
      if (config == Config.ARGB_8888) {
        return swapRedAndBlue(pixels.getInt(offset(x, y)));
      }
      int word = pixels.getShort(offset(x, y));
      return 0xFF000000 | (word & 0xF800) << 8 | (word & 0x07E0) << 5 | (word & 0x001F) << 3;
    } finally {
      // Until here the collector must not free the pixels under the buffer.
      Reference.reachabilityFence(this);
    }
  }

  /** Copies a block of colours into `colors`, row by row, `stride` entries apart. */
  public void getPixels(int[] colors, int offset, int stride, int x, int y, int width, int height) {
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        colors[offset + row * stride + column] = getPixel(x + column, y + row);
      }
    }
  }

  public void setPixel(int x, int y, int color) {
    ByteBuffer pixels = pixels();
    try {
      if (config == Config.ARGB_8888) {
        pixels.putInt(offset(x, y), swapRedAndBlue(color));
      } else {
        int word = (color >> 8 & 0xF800) | (color >> 5 & 0x07E0) | (color >> 3 & 0x001F);
        pixels.putShort(offset(x, y), (short) word);
      }
    } finally {
      Reference.reachabilityFence(this);
    }
  }

  public void eraseColor(int color) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        setPixel(x, y, color);
      }
    }
  }

  private ByteBuffer pixels() {
    if (pixels == null) {
      throw new IllegalStateException("the bitmap has been recycled");
    }
    return pixels;
  }

  private int offset(int x, int y) {
    if (x < 0 || x >= width || y < 0 || y >= height) {
      throw new IllegalArgumentException("(" + x + ", " + y + ") lies outside the bitmap");
    }
    return y * rowBytes + x * config.bytesPerPixel;
  }

  private static int swapRedAndBlue(int color) {
    return (color & 0xFF00FF00) | (color >> 16 & 0xFF) | (color & 0xFF) << 16;
  }

  /** Zeroed pixels; throws OutOfMemoryError when there is no memory for them. */
  private static native ByteBuffer nativeAllocate(int bytes);

  private static native void nativeFree(ByteBuffer pixels);
}
