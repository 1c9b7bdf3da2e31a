package com.tavex.android.jnx.xqpx;

import android.graphics.Point;
import java.util.Vector;

/** A feature found on a document, such as its machine-readable zone. */
public final class XQpxDocumentLandmark {
  public enum LandmarkType { NOT_FOUND, MICR, MRZ, BARCODE }

  static {
    XQpxLibrary.load();
    nativeStaticInitializer();
  }

  private Vector<Point> m_corners;
  private Vector<Point> m_projectedCorners;
  private LandmarkType m_landmark_type;

  /**
   * Copies the native landmark at this address, which must still be valid: the address of an object
   * of another kind, or of one since freed, is undefined here and may end the process.
   */
  public XQpxDocumentLandmark(long landmark) {
    nativeCreate(landmark);
  }

  public Vector<Point> corners() {
    return m_corners;
  }

  public Vector<Point> projectedCorners() {
    return m_projectedCorners;
  }

  public LandmarkType type() {
    return m_landmark_type;
  }

  private static native boolean nativeStaticInitializer();

  private native void nativeCreate(long landmark);
}
