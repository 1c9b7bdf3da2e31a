package com.tavex.android.jnx.machine_vision;

/** What the tracker knows of one document after one frame. */
public final class TrackedDocument {
  /** The entry in the tracker's history, which a later frame overwrites and a reset frees. */
  long m_impl;

  public String m_DetectorName;
  public String m_Category;
  public DetectedDocumentBoundary m_Boundary;
  public DetectedReferenceFeature m_ReferenceFeature;
  public boolean m_IsInternalContrastLow;

  public boolean m_IsActive;
  public boolean m_IsComplete;
  public int m_ConsecutiveFramesStable;
  public int m_ConsecutiveFramesClassified;
  public int m_ConsecutiveFramesUnclassified;
}
