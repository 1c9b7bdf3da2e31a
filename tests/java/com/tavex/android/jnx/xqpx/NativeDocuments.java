package com.tavex.android.jnx.xqpx;

/** Native detection results made to order, from a library of the tests. */
final class NativeDocuments {
  static {
    System.load(System.getProperty("xqpx.testDocuments"));
  }

  private NativeDocuments() {}

  /** Corners and landmark corners as x, y pairs. */
  static native long create(
      float[] corners, float[] confidences, int landmarkType, float[] landmarkCorners);

  static native void delete(long document);
}
