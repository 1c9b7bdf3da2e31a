package com.tavex.android.jnx.document;

import com.tavex.android.jnx.NativeLibrary;

/** Merges the fields of two documents. */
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
