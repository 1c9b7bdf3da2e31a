package com.tavex.android.jnx.xqpx;

/** What a detector found, copied out of the detector. */
public final class XQpxDocument {
  @SuppressWarnings("unused") private long m_impl;

  /** Copies the native document at this address. */
  public XQpxDocument(long document) {
    m_impl = document;
  }
}
