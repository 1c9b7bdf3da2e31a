package com.tavex.android.jnx.document;

import com.tavex.android.jnx.NativeLibrary;

/**
 * One page of a document. {@link #nativeCreateCopy} takes a page by its {@code handle()}: the
 * handle of an object of another kind, or one kept past {@code close()}, is undefined here and may
 * end the process.
 */
public final class Page extends NativeObject {
  static {
    NativeLibrary.load();
    nativeStaticInitializer();
  }

  /** Wraps the object at {@code handle}, which closing frees only if it is {@code owned}. */
  public Page(long handle, boolean owned) {
    super(handle, owned);
  }

  private static native boolean nativeStaticInitializer();

  public static native long nativeCreate();

  public static native long nativeCreateCopy(long source);

  @Override protected native void nativeDispose();

  /** Like the width and height, -1 for a slot that was never filled. */
  public native int nativeGetPageIndex();

  public native int nativeGetWidth();

  public native int nativeGetHeight();

  public native void nativeSetPageImageFileName(String fileName);

  public native String nativeGetPageImageFileName();
}
