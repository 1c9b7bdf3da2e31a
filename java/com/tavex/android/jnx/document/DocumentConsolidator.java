package com.tavex.android.jnx.document;

import com.tavex.android.jnx.NativeLibrary;

/**
 * Merges the fields of two documents, which are passed by their {@code handle()}: the handle of an
 * object of another kind, or one kept past {@code close()}, is undefined here and may end the
 * process.
 */
public final class DocumentConsolidator {
  static {
    NativeLibrary.load();
  }

  private DocumentConsolidator() {}

  /**
   * Returns a new document, which the caller owns: the target with the source's fields merged in.
   * When the target is a machine-readable zone's, the roles are exchanged and {@code source} is
   * left holding a copy of it.
   */
  public static native long nativeMergeFields(long source, long target);
}
