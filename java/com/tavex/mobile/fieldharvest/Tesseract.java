package com.tavex.mobile.fieldharvest;

/** The Tesseract bridge, libharvestocr. */
public final class Tesseract {
  static {
    System.loadLibrary("harvestocr");
  }

  private Tesseract() {}

  /** A new engine factory, for {@link NativeLibrary#initialize}. */
  public static native long initialize();
}
