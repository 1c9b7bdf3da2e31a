package com.tavex.android.jnx.document;

import com.tavex.android.jnx.NativeLibrary;

/**
 * Documents as interchange XML and as database rows. The caller owns the documents it reads.
 * Documents and {@code SQLiteWrapper} connections are passed by their {@code handle()}: the handle
 * of an object of another kind, or one kept past {@code close()}, is undefined here and may end the
 * process.
 */
public final class Serializer {
  static {
    NativeLibrary.load();
  }

  private Serializer() {}

  public static native String serializeString(long document);

  public static native long deserializeString(String xml);

  /** Replaces the row of that id, creating the table if need be. */
  public static native void serializeDb(String table, long document, long database, long id);

  public static native long deserializeDb(long database, String table, long id);
}
