package com.tavex.android.jnx.document;

import com.tavex.android.jnx.NativeLibrary;
import java.util.ArrayList;

/**
 * A grid whose cells are positions in a document's field list, or -1 when empty. The natives take
 * tables and documents by their {@code handle()}: the handle of an object of another kind, or one
 * kept past {@code close()}, is undefined here and may end the process.
 */
public final class Table extends NativeObject {
  static {
    NativeLibrary.load();
    nativeStaticInitializer();
  }

  /** Wraps the object at {@code handle}, which closing frees only if it is {@code owned}. */
  public Table(long handle, boolean owned) {
    super(handle, owned);
  }

  private static native boolean nativeStaticInitializer();

  public static native long nativeCreate();

  public static native long nativeCreate(String name);

  public static native long nativeCreateCopy(long source);

  @Override protected native void nativeDispose();

  public native String nativeGetName();

  /** Returns -1, also when the row was added. */
  public native int nativeaddRow(long document, ArrayList<Integer> row);

  public native int nativeGetNumberOfRows();

  public native int nativeGetNumberOfColumns();

  public native ArrayList<Integer> nativeGetRow(int index);

  public native ArrayList<ArrayList<Integer>> nativeGetRows();
}
