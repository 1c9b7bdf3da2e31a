package com.tavex.android.jnx.machine_vision;

import android.graphics.Point;
import android.graphics.Rect;
import java.util.Vector;

/** A machine-readable zone or a cheque's code line, in the pixels of the frame. */
public final class DetectedReferenceFeature {
  public enum DetectedFeatureType {
    NOT_FOUND,
    UNKNOWN,
    PERSONAL_CHECK,
    BUSINESS_CHECK,
    PASSPORT,
    TBD_OTHER_TYPES
  }

  public DetectedFeatureType m_FeatureType;
  public int m_Direction;
  public int m_DPI;
  public Rect m_Region;
  public Vector<Vector<Point>> m_TextLineCorners;
  public Vector<String> m_Values;
  /** Where the feature expects the document's corners. */
  public Vector<Point> m_ProjectedCorners;
}
