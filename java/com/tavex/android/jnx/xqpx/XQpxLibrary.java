package com.tavex.android.jnx.xqpx;

/** Loads libXQpx, once, for every class of the detection library that declares natives. */
public final class XQpxLibrary {
  static {
    System.loadLibrary("XQpx");
  }

  private XQpxLibrary() {}

  /** Does nothing beyond making sure that this class, and with it the library, is loaded. */
  public static void load() {}
}
