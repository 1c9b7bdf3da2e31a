package com.tavex.android.jnx.xqpx.Detection;

import com.tavex.android.jnx.xqpx.XQpxDocument;
import com.tavex.android.jnx.xqpx.XQpxImage;
import com.tavex.android.jnx.xqpx.XQpxLibrary;

/** Holds no detector: its natives do nothing and its results are always null. */
public final class XQpxLABDetector {
  static {
    XQpxLibrary.load();
    nativeStaticInitializer();
  }

  @SuppressWarnings("unused") private long m_impl = nativeCreate();

  private static native boolean nativeStaticInitializer();

  private native long nativeCreate();

  public native void nativeDispose();

  public native void nativeInitializeFromFile(String path, String prefix);

  public native void nativeInitializeFromString(String text, String prefix);

  public native void nativeProcess(long image);

  public native void nativeReset();

  public native XQpxDocument nativeGetDocument();

  public native XQpxImage nativeGetProcessedImage();
}
