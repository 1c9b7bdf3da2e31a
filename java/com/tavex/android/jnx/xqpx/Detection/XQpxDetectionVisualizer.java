package com.tavex.android.jnx.xqpx.Detection;

import com.tavex.android.jnx.xqpx.XQpxDocument;
import com.tavex.android.jnx.xqpx.XQpxLibrary;

/** Draws nothing: its natives leave the image as it is. */
public final class XQpxDetectionVisualizer {
  static {
    XQpxLibrary.load();
  }

  private XQpxDetectionVisualizer() {}

  public static native void nativeAdornBoundary(long image, XQpxDocument document);

  public static native void nativeAdornProjectedBoundary(long image, XQpxDocument document);

  public static native void nativeAdornReferenceFeature(long image, XQpxDocument document);
}
