package com.tavex.android.jnx.content_analytics;

import com.tavex.android.jnx.NativeLibrary;

/**
 * Finds card numbers, expiry dates and trained fields in a document of recognised words, through
 * the engines that a configuration section lists. Configurations and documents are passed as
 * their handles: the handle of an object of another kind, or one kept past its {@code close()}, is
 * undefined here and may end the process. The document's fields are replaced in place. Failures
 * are RuntimeExceptions.
 */
public final class MultiExtractionEngine implements AutoCloseable {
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

  /** False, with the fields unchanged, for a document that an engine refuses. */
  public native boolean nativeExtract(long document);
}
