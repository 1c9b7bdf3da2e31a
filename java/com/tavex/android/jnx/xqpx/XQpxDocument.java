package com.tavex.android.jnx.xqpx;

/** What a detector found, copied out of the detector when this object is made. */
public final class XQpxDocument {
  static {
    XQpxLibrary.load();
    nativeStaticInitializer();
  }

  @SuppressWarnings("unused") private long m_impl;
  private XQpxDocumentBoundary m_boundary;
  private XQpxDocumentLandmark m_landmark;
  private String m_detector;

  /**
   * Copies the native document at this address, which must still be valid: the address of an object
   * of another kind, or of one since freed, is undefined here and may end the process.
   */
  public XQpxDocument(long document) {
    m_impl = document;
    nativeCreate(document);
  }

  public XQpxDocumentBoundary boundary() {
    return m_boundary;
  }

  public XQpxDocumentLandmark landmark() {
    return m_landmark;
  }

  /** The name that the producing detector gave its result. */
  public String detector() {
    return m_detector;
  }

  private static native boolean nativeStaticInitializer();

  private native void nativeCreate(long document);
}
