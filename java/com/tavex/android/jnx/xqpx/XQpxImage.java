package com.tavex.android.jnx.xqpx;

/** An image of the detection library, which this object owns. */
public final class XQpxImage implements AutoCloseable {
  private long m_impl;
  @SuppressWarnings("unused") private int m_rc;

  /** Takes over the native image at this address. */
  public XQpxImage(long handle) {
    m_impl = handle;
  }

  /** The address by which other natives take this image. */
  public long handle() {
    return m_impl;
  }

  @Override
  public void close() {
    m_impl = 0;
  }
}
