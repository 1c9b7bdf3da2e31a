package com.tavex.android.jnx.xqpx;

/** Holds no processing: its natives do nothing and its result is always null. */
public final class XQpxAutoCrop {
  static {
    XQpxLibrary.load();
    nativeStaticInitializer();
  }

  @SuppressWarnings("unused") private long m_impl = nativeCreate();

  @SuppressWarnings("unused") private int m_rc;

  private static native boolean nativeStaticInitializer();

  private native long nativeCreate();

  public native void nativeDispose();

  public native void nativeInitializeFromFile(String path, String prefix);

  public native void nativeInitializeFromString(String text, String prefix);

  public native void nativeProcess(long image);

  public native XQpxImage nativeGetProcessedImage();
}
