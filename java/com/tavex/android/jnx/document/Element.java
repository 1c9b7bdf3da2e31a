package com.tavex.android.jnx.document;

import android.graphics.Rect;
import com.tavex.android.jnx.NativeLibrary;

/**
 * One recognised word. The natives take elements and documents by their {@code handle()}: the
 * handle of an object of another kind, or one kept past {@code close()}, is undefined here and may
 * end the process.
 */
public final class Element extends NativeObject {
  static {
    NativeLibrary.load();
    nativeStaticInitializer();
  }

  /** Wraps the object at {@code handle}, which closing frees only if it is {@code owned}. */
  public Element(long handle, boolean owned) {
    super(handle, owned);
  }

  private static native boolean nativeStaticInitializer();

  public static native long nativeCreate();

  public static native long nativeCreate(int id, int pageIndex, Rect rectangle, String token);

  public static native long nativeCreateCopy(long source);

  @Override protected native void nativeDispose();

  public native int nativeGetId();

  public native int nativeGetPageIndex();

  public native void nativeSetPageIndex(int pageIndex);

  public native void nativeSetRectangle(Rect rectangle);

  /** With both flags off, the stored rectangle; the document may then be 0. */
  public native Rect nativeGetRectangle(long document, boolean normalized, boolean stacked);

  public native String nativeGetToken();

  public native void nativeSetToken(String token);

  /** The position of the first field that holds this word, or -1. */
  public native int nativeGetFieldIndex(long document);
}
