package com.tavex.android.jnx.machine_vision;

import android.graphics.Point;
import com.tavex.android.jnx.NativeLibrary;
import java.util.Vector;

/**
 * Advice on how to hold the camera, as -1, 0 or +1. A target is a rectangle of the frame. The
 * native object is reclaimed some time after this one has been collected.
 */
public final class CaptureGuidance {
  public enum GuidanceSource { DOCUMENT_BOUNDARY, REFERENCE_FEATURE, BEST_RECTANGLE }

  static {
    NativeLibrary.load();
    nativeStaticInitializer();
  }

  private final long m_docPointer;
  private final int m_sourceValue;
  private final long m_impl;

  /** Takes a document of the tracker's latest frame; the answers hold for that frame for good. */
  public CaptureGuidance(TrackedDocument document, GuidanceSource source) {
    m_docPointer = document.m_impl;
    m_sourceValue = source.ordinal();
    m_impl = nativeCreate();
  }

  private static native boolean nativeStaticInitializer();

  private native long nativeCreate();

  public native boolean nativeIsGuidanceAvailable();

  /** -1 for a document too small for the target, +1 for one too large or only partly seen. */
  public native double nativeGetZoomGuidance(
      int x, int y, int width, int height, double lower, double upper);

  /** -1 for a document that is turned clockwise. */
  public native double nativeGetTurnGuidance(double toleranceDegrees);

  /** -1 for a document left of the target's centre. */
  public native double nativeGetHorizontalMovementGuidance(
      int x, int y, int width, int height, double tolerance);

  /** -1 for a document above the target's centre. */
  public native double nativeGetVerticalMovementGuidance(
      int x, int y, int width, int height, double tolerance);

  public native boolean nativeIsEdgeSupportStrongerThanThreshold();

  public native boolean nativeIsAspectRatioWithinLimits(double expected, double tolerance);

  public native boolean nativeIsAspectRatioWithinLimits(
      double expected, double tolerance, boolean anyOrientation);

  public native boolean nativeIsInternalContrastLowerThanThreshold();

  public native boolean nativeIsTargetRectangleFilled(
      int x, int y, int width, int height, double minCovered, double maxAreaRatio);

  public native boolean nativeIsTargetRectangleBottomEdgeFilled(
      int x, int y, int width, int height, double lower, double upper);

  /** Fills five flags: all edges, then the left, right, top and bottom one. */
  public native void nativeAreEdgesInView(boolean[] flags, int width, int height);

  /** Four corners, clockwise from the top left. */
  public native Vector<Point> nativeGetDocumentRectangle();
}
