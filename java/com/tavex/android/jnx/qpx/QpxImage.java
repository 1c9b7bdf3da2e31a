package com.tavex.android.jnx.qpx;

import android.graphics.Bitmap;
import com.tavex.android.jnx.NativeLibrary;

/** An image of the engine. Statuses are negative for failures; Qpx.nativeError names them. */
public final class QpxImage implements AutoCloseable {
  static {
    NativeLibrary.load();
    nativeStaticInitializer();
  }

  private int m_rc;
  private long m_impl = nativeCreate();

  /**
   * The address by which the natives that take an engine image take this one. No native can tell it
   * from the address of the detection library's image, an {@code XQpxImage}: either passed where
   * the other belongs, or kept past {@link #close()}, is undefined, and the process may end.
   */
  public long handle() {
    return m_impl;
  }

  /** The status of the last call. */
  public int status() {
    return m_rc;
  }

  @Override
  public void close() {
    nativeDispose();
    m_impl = 0;
  }

  /** The same as {@link #close}. */
  public void dispose() {
    close();
  }

  private static native boolean nativeStaticInitializer();

  private native long nativeCreate();

  private native void nativeDispose();

  public native int nativeFromFile(String path);

  /** The file's type follows its extension. */
  public native int nativeToFile(String path);

  public native int nativeToFile(String path, int quality);

  /** Takes ARGB_8888 only. */
  public native int nativeFromBitmap(Bitmap bitmap, int dpi);

  /** Takes a camera's preview frame, of even width and height. */
  public native int fromNv21(byte[] frame, int width, int height, int dpi);

  public native int fromGrayscale(byte[] pixels, int width, int height, int dpi);

  /** Null after a failure. */
  public native Bitmap nativeToBitmap();

  /**
   * Scales into another image: by the factor if it is positive, else to fit the box.
   *
   * @param target another {@link #handle()}; an {@code XQpxImage}'s is undefined and may end the
   *     process
   */
  public native void nativeScale(int width, int height, long target, double factor);
}
