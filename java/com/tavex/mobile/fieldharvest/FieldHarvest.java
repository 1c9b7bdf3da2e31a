package com.tavex.mobile.fieldharvest;

/** A fixed test entry over the kit's recogniser. */
public final class FieldHarvest {
  static {
    NativeLibrary.load();
  }

  private FieldHarvest() {}

  /** A new document of the fields read in one fixed region of the image at {@code image}. */
  public static native long extract(long image);
}
