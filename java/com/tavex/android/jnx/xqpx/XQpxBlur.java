package com.tavex.android.jnx.xqpx;

/** How sharp an image is. */
public final class XQpxBlur {
  static {
    XQpxLibrary.load();
  }

  private XQpxBlur() {}

  /**
   * From 0 (blurred) to 100 (sharp).
   *
   * @param image an {@link XQpxImage#handle()}: an engine image's, a {@code QpxImage}'s, is
   *     undefined here and may end the process
   */
  public static native float nativeDetect(long image);
}
