package com.tavex.android.jnx.qpx;

import com.tavex.android.jnx.NativeLibrary;

/**
 * The image engine. Images are passed by their {@link QpxImage#handle()}: the handle of the
 * detection library's {@code XQpxImage} is undefined here and may end the process. Statuses are
 * negative for failures.
 */
public final class Qpx {
  /** As a report size: 256 KiB. */
  public static final int DEFAULT_REPORT_SIZE = -1;

  static {
    NativeLibrary.load();
    nativeStaticInitializer();
  }

  private int m_rc;

  /** The status of the last call that processed a page or wrote its XML. */
  public int status() {
    return m_rc;
  }

  private static native boolean nativeStaticInitializer();

  /**
   * Starts the engine, which must precede all work on images: until then no image file is read,
   * {@link QpxImage#nativeFromFile} fails and an {@code XQpxImage} read from a file is empty, with
   * width 0.
   */
  public native int nativeInitialize();

  /** Returns the report. */
  public native String nativeProcessPage(
      long source, String operations, long result, int reportSize);

  public native String nativeBinarize(long source, long result, int reportSize);

  /** The interchange XML of the text in a report. */
  public native String nativeZeplXML(long image, String metadata);

  public native String nativeError(int status);
}
