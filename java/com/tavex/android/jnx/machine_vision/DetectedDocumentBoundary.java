package com.tavex.android.jnx.machine_vision;

import android.graphics.Point;
import java.util.Vector;

/** A document's outline, in the pixels of the frame. */
public final class DetectedDocumentBoundary {
  public enum DetectedBoundaryType { NOT_FOUND, PARTIAL_OBJECT, WHOLE_OBJECT }

  public DetectedBoundaryType m_BoundaryType;
  public Vector<Point> m_Corners;
  /** One flag for each edge, in the order of the detector that found them. */
  public boolean[] m_IsEdgeConfident;
  public boolean m_AreAllEdgesConfident;
  /** Of the smallest rectangle around the corners. */
  public double m_Area;
}
