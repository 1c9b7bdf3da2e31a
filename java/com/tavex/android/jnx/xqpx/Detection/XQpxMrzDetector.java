package com.tavex.android.jnx.xqpx.Detection;

import com.tavex.android.jnx.xqpx.XQpxDocument;
import com.tavex.android.jnx.xqpx.XQpxImage;
import com.tavex.android.jnx.xqpx.XQpxLibrary;

/** Finds passports and ID cards by their machine-readable zone. */
public final class XQpxMrzDetector implements AutoCloseable {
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

  public native void nativeInitializeFromFile(String path, String prefix);

  public native void nativeInitializeFromString(String text, String prefix);

  public native void nativeReset();

  /**
   * @param image an {@link XQpxImage#handle()}: an engine image's, a {@code QpxImage}'s, is
   *     undefined here and may end the process
   */
  public native void nativeProcess(long image);

  /** A copy of the latest result. */
  public native XQpxDocument nativeGetDocument();
}
