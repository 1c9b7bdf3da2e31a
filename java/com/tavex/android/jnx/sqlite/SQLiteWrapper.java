package com.tavex.android.jnx.sqlite;

import com.tavex.android.jnx.NativeLibrary;

/** One SQLite connection. */
public final class SQLiteWrapper implements AutoCloseable {
  static {
    NativeLibrary.load();
  }

  private long m_ptr = nativeCreate();

  /**
   * The address by which other natives take this connection. No native can tell it from the address
   * of an object of another kind: passed where another kind belongs, or kept past {@link #close()},
   * it is undefined, and the process may end.
   */
  public long handle() {
    return m_ptr;
  }

  /** Opens or creates the file, or throws a RuntimeException. */
  public boolean open(String path) {
    return nativeOpen(m_ptr, path);
  }

  /** Closes the file, after which another may be opened, and returns SQLite's result. */
  public int closeDatabase() {
    return nativeClose(m_ptr);
  }

  /** Runs one statement and ignores its result. */
  public void execute(String sql) {
    nativeExecute(m_ptr, sql);
  }

  @Override
  public void close() {
    nativeDispose(m_ptr);
    m_ptr = 0;
  }

  private native long nativeCreate();

  private native void nativeDispose(long wrapper);

  private native boolean nativeOpen(long wrapper, String path);

  private native int nativeClose(long wrapper);

  private native void nativeExecute(long wrapper, String sql);
}
