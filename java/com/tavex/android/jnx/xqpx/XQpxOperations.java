package com.tavex.android.jnx.xqpx;

/** Operations on images of the detection library. */
public final class XQpxOperations {
  static {
    XQpxLibrary.load();
  }

  private XQpxOperations() {}

  /**
   * Turns by 0, 90 (counter-clockwise), 180, 270 (clockwise) or 360 degrees.
   *
   * @param source an {@link XQpxImage#handle()}, as is destination: an engine image's, a {@code
   *     QpxImage}'s, is undefined here and may end the process
   */
  public static native void nativeRotateImage(long source, long destination, int angle);
}
