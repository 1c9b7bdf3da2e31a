package com.tavex.android.jnx.xqpx;

/** Operations on images of the detection library. */
public final class XQpxOperations {
  static {
    XQpxLibrary.load();
  }

  private XQpxOperations() {}

  /** Turns by 0, 90 (counter-clockwise), 180, 270 (clockwise) or 360 degrees. */
  public static native void nativeRotateImage(long source, long destination, int angle);
}
