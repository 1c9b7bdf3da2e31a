package com.tavex.android.jnx.validation;

import android.graphics.Bitmap;
import com.tavex.android.jnx.NativeLibrary;

/**
 * Runs a configured list of validation engines over a document, changing its fields in place.
 * Configurations, documents and images are passed as their handles: the handle of an object of
 * another kind, or one kept past its {@code close()}, is undefined here and may end the process.
 * Failures are RuntimeExceptions.
 */
public final class MultiValidationEngine implements AutoCloseable {
  static {
    NativeLibrary.load();
    nativeStaticInitializer();
  }

  private long m_ptr = nativeCreate();

  @Override
  public void close() {
    nativeDispose();
    m_ptr = 0;
  }

  private static native boolean nativeStaticInitializer();

  private native long nativeCreate();

  private native void nativeDispose();

  public native void nativeInitialize(long configuration, String section);

  /** Whether one of the engines found the document valid. */
  public native boolean nativeValidate(long document);

  public native boolean nativeValidateWithImage(long document, Bitmap bitmap);

  /**
   * @param image the {@code handle()} of an engine image, a {@code QpxImage}: the detection
   *     library's {@code XQpxImage}'s is undefined here and may end the process
   */
  public native boolean nativeValidateWithQpxImage(long document, long image);

  public native String[] nativeGetInputNames();

  public native String[] nativeGetOutputNames();

  /** The verdict of the last run. */
  public native boolean nativeIsValid();
}
