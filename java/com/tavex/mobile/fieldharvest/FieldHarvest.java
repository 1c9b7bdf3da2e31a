package com.tavex.mobile.fieldharvest;

/** A fixed test entry over the kit's recogniser. */
public final class FieldHarvest {
  static {
    NativeLibrary.load();
  }

  private FieldHarvest() {}

  /**
   * A new document of the fields read in one fixed region of the image at {@code image}: the
   * {@code handle()} of an engine image, a {@code QpxImage}. The detection library's {@code
   * XQpxImage}'s is undefined here and may end the process.
   */
  public static native long extract(long image);
}
