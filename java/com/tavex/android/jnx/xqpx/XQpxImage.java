package com.tavex.android.jnx.xqpx;

import android.graphics.Bitmap;

/** An image of the detection library, which this object owns until it is closed. */
public final class XQpxImage implements AutoCloseable {
  static {
    XQpxLibrary.load();
    nativeStaticInitializer();
  }

  private long m_impl;
  private int m_rc;

  /** Holds no image until a native stores one in it. */
  public XQpxImage() {}

  /** Takes over the native image at this address. */
  public XQpxImage(long handle) {
    m_impl = handle;
  }

  /** Uninitialised pixels of 1, 3 or 4 channels. */
  public XQpxImage(int width, int height, int channels) {
    m_impl = nativeCreate(width, height, channels);
  }

  /**
   * Read through the image engine, which {@code Qpx.nativeInitialize} must have started. An image
   * that could not be read, also one read before the engine started, is empty: its width is 0.
   */
  public XQpxImage(String path) {
    m_impl = nativeCreate(path);
  }

  /** An ARGB_8888 bitmap; see status() for one that could not be taken. */
  public XQpxImage(Bitmap bitmap) {
    long handle = nativeCreate(bitmap);
    m_impl = handle > 0 ? handle : 0;
  }

  /** A camera preview frame: the luma plane, then interleaved V and U at half resolution. */
  public XQpxImage(byte[] nv21, int width, int height) {
    m_impl = nativeCreate(nv21, width, height);
  }

  public static XQpxImage empty() {
    XQpxImage image = new XQpxImage();
    image.m_impl = image.nativeCreate();
    return image;
  }

  /**
   * The address by which the detection library's natives take this image. No native can tell it
   * from the address of an engine image, {@code com.tavex.android.jnx.qpx.QpxImage}: either passed
   * where the other belongs, or kept past {@link #close()}, is undefined, and the process may end.
   */
  public long handle() {
    return m_impl;
  }

  /** 0, or -1023 for a bitmap of another format, -1024 for one that could not be read. */
  public int status() {
    return m_rc;
  }

  @Override
  public void close() {
    nativeDispose();
    m_impl = 0;
  }

  private static native boolean nativeStaticInitializer();

  private native long nativeCreate();

  private native long nativeCreate(int width, int height, int channels);

  private native long nativeCreate(String path);

  /** The address, or the failure's status. */
  native long nativeCreate(Bitmap bitmap);

  private native long nativeCreate(byte[] nv21, int width, int height);

  private native void nativeDispose();

  /** A deep copy. */
  public native XQpxImage nativeClone();

  /** The type follows the extension. */
  public native boolean nativeToFile(String path);

  /** Null for an empty image. */
  public native Bitmap nativeToBitmap();

  public native int nativeChannels();

  public native int nativeWidth();

  public native int nativeHeight();
}
