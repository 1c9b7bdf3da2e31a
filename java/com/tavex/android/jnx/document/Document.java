package com.tavex.android.jnx.document;

import android.graphics.Rect;
import com.tavex.android.jnx.NativeLibrary;
import java.util.ArrayList;

/**
 * A captured document. The pages, elements, fields and tables that it hands out, as objects or as
 * handles, stay its own and last only until their list changes. The static natives take documents
 * by their {@link #handle()}: the handle of an object of another kind, or one kept past {@code
 * close()}, is undefined here and may end the process.
 */
public final class Document extends NativeObject {
  static {
    NativeLibrary.load();
    nativeStaticInitializer();
  }

  /** Wraps the object at {@code handle}, which closing frees only if it is {@code owned}. */
  public Document(long handle, boolean owned) {
    super(handle, owned);
  }

  /** The same; the second flag is not used here. */
  public Document(long handle, boolean owned, boolean unused) {
    this(handle, owned);
  }

  public Document() {
    this(nativeCreate(), true);
  }

  private static native boolean nativeStaticInitializer();

  public static native long nativeCreate();

  public static native long nativeCreateCopy(long source);

  @Override protected native void nativeDispose();

  public static native boolean nativeIsEqualTo(long first, long second);

  public native boolean nativeIsValid();

  public native String nativeGetName();

  public native void nativeSetName(String name);

  public native int nativeGetNumPages();

  public native void nativeAddPage(int pageIndex, int width, int height);

  public native ArrayList<Page> nativeGetPages();

  public native long nativeGetPage(int position);

  public native long nativeAddElement(int pageIndex, Rect rectangle, String token);

  /** Always throws. */
  public native void nativeSetElements(ArrayList<Element> elements);

  public native ArrayList<Element> nativeGetElements();

  public native long nativeGetElement(int position);

  /** The position of the element under the point, or -1. */
  public native int nativeGetElement(int pageIndex, int x, int y);

  public native void nativeSortElements();

  public native long nativeAddField(
      int pageIndex, Rect rectangle, String label, String value, float confidence);

  public native void nativeRemoveField(int id);

  /** Always throws. */
  public native void nativeSetFields(ArrayList<Field> fields);

  public native ArrayList<Field> nativeGetFields();

  public native ArrayList<Field> nativeGetFields(String label);

  public native long nativeGetField(int position);

  /** The position of the field under the point, or -1. */
  public native int nativeGetField(int pageIndex, int x, int y);

  public native void nativeSortFields();

  public native long nativeAddTable(String name);

  /** Always throws. */
  public native void nativeSetTables(ArrayList<Table> tables);

  public native ArrayList<Table> nativeGetTables();

  public native boolean nativeExistsTable(String name);

  public native long nativeGetTable(String name);
}
