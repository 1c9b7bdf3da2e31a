package com.tavex.android.jnx.document;

/** An object of the document model: either its owner, or a view into a document. */
public abstract class NativeObject implements AutoCloseable {
  private long m_ptr;
  private final boolean owned;

  NativeObject(long handle, boolean owned) {
    m_ptr = handle;
    this.owned = owned;
  }

  /**
   * The address by which other natives take this object. No native can tell it from the address of
   * an object of another kind: passed where another kind belongs, or kept past {@link #close()}, it
   * is undefined, and the process may end.
   */
  public long handle() {
    return m_ptr;
  }

  @Override
  public void close() {
    if (owned) {
      nativeDispose();
    }
    m_ptr = 0;
  }

  protected abstract void nativeDispose();
}
