package com.tavex.android.jnx.document;

import android.graphics.Rect;
import com.tavex.android.jnx.NativeLibrary;

/**
 * One labelled value. {@link #nativeCreateCopy} takes a field by its {@code handle()}: the handle
 * of an object of another kind, or one kept past {@code close()}, is undefined here and may end the
 * process.
 */
public final class Field extends NativeObject {
  static {
    NativeLibrary.load();
    nativeStaticInitializer();
  }

  /** Wraps the object at {@code handle}, which closing frees only if it is {@code owned}. */
  public Field(long handle, boolean owned) {
    super(handle, owned);
  }

  private static native boolean nativeStaticInitializer();

  public static native long nativeCreate();

  public static native long nativeCreate(
      int id, int pageIndex, Rect rectangle, String label, String value, float confidence);

  public static native long nativeCreateCopy(long source);

  @Override protected native void nativeDispose();

  public native int nativeGetId();

  public native int nativeGetPageIndex();

  public native void nativeSetPageIndex(int pageIndex);

  public native void nativeSetRectangle(Rect rectangle);

  public native Rect nativeGetRectangle();

  public native String nativeGetLabel();

  public native void nativeSetLabel(String label);

  public native String nativeGetValue();

  public native void nativeSetValue(String value);

  public native float nativeGetConfidence();

  public native void nativeSetConfidence(float confidence);
}
