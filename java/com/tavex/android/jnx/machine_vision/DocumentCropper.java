package com.tavex.android.jnx.machine_vision;

import android.graphics.Bitmap;
import com.tavex.android.jnx.NativeLibrary;

/** Crops a still image to the document in it. The image engine must have been started. */
public final class DocumentCropper implements AutoCloseable {
  static {
    NativeLibrary.load();
    nativeInit();
  }

  private long m_impl = nativeCreate();

  @Override
  public void close() {
    nativeDispose();
    m_impl = 0;
  }

  private static native boolean nativeInit();

  private native long nativeCreate();

  private native void nativeDispose();

  public native void nativeInitializeFromFile(String path, String prefix);

  public native void nativeInitializeFromString(String text, String prefix);

  /** The upright page of an ARGB_8888 bitmap; null without a document and after any failure. */
  public native Bitmap nativeCropImage(Bitmap bitmap);
}
