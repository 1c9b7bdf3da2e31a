package com.tavex.android.jnx.xqpx;

import android.graphics.Point;
import java.util.Vector;

/** A document's corners, and a confidence for each edge from one corner to the next. */
public final class XQpxDocumentBoundary {
  static {
    XQpxLibrary.load();
    nativeStaticInitializer();
  }

  private Vector<Point> m_corners;
  private float[] m_confidences;

  /**
   * Copies the native boundary at this address, which must still be valid: the address of an object
   * of another kind, or of one since freed, is undefined here and may end the process.
   */
  public XQpxDocumentBoundary(long boundary) {
    nativeCreate(boundary);
  }

  public Vector<Point> corners() {
    return m_corners;
  }

  public float[] confidences() {
    return m_confidences;
  }

  private static native boolean nativeStaticInitializer();

  private native void nativeCreate(long boundary);
}
