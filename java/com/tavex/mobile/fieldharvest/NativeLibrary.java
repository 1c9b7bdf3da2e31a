package com.tavex.mobile.fieldharvest;

/** Loads libfieldharvest, once, and hands it the Tesseract bridge. */
public final class NativeLibrary {
  static {
    System.loadLibrary("fieldharvest");
  }

  private NativeLibrary() {}

  /** Does nothing beyond making sure that this class, and with it the library, is loaded. */
  public static void load() {}

  /**
   * Hands over a factory made by {@link Tesseract#initialize}, which the library owns from then
   * on; 0 removes the one it holds. Any other value, or a factory that it has since replaced and
   * freed, is undefined and may end the process.
   */
  public static native void initialize(long tesseractFactory);
}
