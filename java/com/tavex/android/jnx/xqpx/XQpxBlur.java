package com.tavex.android.jnx.xqpx;

/** How sharp an image is. */
public final class XQpxBlur {
  static {
    XQpxLibrary.load();
  }

  private XQpxBlur() {}

  /** From 0 (blurred) to 100 (sharp). */
  public static native float nativeDetect(long image);
}
