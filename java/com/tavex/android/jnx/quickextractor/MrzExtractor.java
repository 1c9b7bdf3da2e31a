package com.tavex.android.jnx.quickextractor;

import com.tavex.android.jnx.NativeLibrary;
import com.tavex.android.jnx.document.Document;
import com.tavex.android.jnx.qpx.QpxImage;

/**
 * Reads the machine-readable zone of a passport, identity card or visa into checked fields. The
 * image engine must have been started. Several threads may extract at once.
 */
public final class MrzExtractor implements AutoCloseable {
  static {
    NativeLibrary.load();
  }

  private long handle = construct();

  /**
   * A new document, which the caller closes: one page, without fields when no zone could be read.
   *
   * @param correctCheckDigits whether a doubtful character may give way to one that makes its check
   *     digit hold
   */
  public Document extract(QpxImage image, boolean correctCheckDigits) {
    return new Document(extract(handle, image.handle(), correctCheckDigits), true);
  }

  @Override
  public void close() {
    handle = destroy(handle);
  }

  private static native long construct();

  /** Returns 0. */
  private static native long destroy(long extractor);

  /** Takes the image's {@link QpxImage#handle()}. */
  private static native long extract(long extractor, long image, boolean correctCheckDigits);
}
