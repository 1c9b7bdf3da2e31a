package com.tavex.android.jnx.xqpx;

import android.graphics.Point;
import android.graphics.Rect;
import java.util.ArrayList;

/**
 * Measures glare and removes it from two shots of one document. All removers share one
 * configuration: initialising one initialises them all. Images are passed by their {@link
 * XQpxImage#handle()}: the handle of an engine image, a {@code QpxImage}, is undefined here and may
 * end the process.
 */
public final class XQpxGlareRemover implements AutoCloseable {
  static {
    XQpxLibrary.load();
    nativeStaticInitializer();
  }

  @SuppressWarnings("unused") private long m_impl = nativeCreate();

  @Override
  public void close() {
    nativeDispose();
    m_impl = 0;
  }

  private static native boolean nativeStaticInitializer();

  private native long nativeCreate();

  private native void nativeDispose();

  public native void nativeInitializeFromFile(String path);

  public native void nativeInitializeFromString(String text);

  public native void nativeReset();

  /**
   * The share, 0 to 1, of the region covered by glare; a region of width or height 0 measures the
   * image. The region is its left and top with its {@link Rect#width()} and {@link Rect#height()},
   * as Java's int arithmetic gives them.
   *
   * @param image an {@link XQpxImage#handle()}, not a {@code QpxImage}'s
   * @throws RuntimeException with the image library's text when the region does not lie inside
   *     the image
   */
  public native float nativeGetGlareFraction(String prefix, long image, Rect region);

  /**
   * The document without glare, or null; then nativeGetError says why. Each corner list needs four
   * points: with fewer it throws IndexOutOfBoundsException, and with a null or an object of another
   * class among them, RuntimeException. Corners reaching out of their image throw RuntimeException
   * with the image library's text.
   *
   * @param firstImage an {@link XQpxImage#handle()}, not a {@code QpxImage}'s; so is secondImage
   */
  public native XQpxImage nativeRemoveGlareUsing(String prefix, long firstImage,
      ArrayList<Point> firstCorners, long secondImage, ArrayList<Point> secondCorners);

  /** The reason of the latest failure of glare removal. */
  public native String nativeGetError();
}
