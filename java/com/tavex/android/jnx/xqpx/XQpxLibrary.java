package com.tavex.android.jnx.xqpx;

/**
 * Loads libXQpx, once, for every class of the detection library that declares natives. The virtual
 * machine looks for libXQpx.so in the folders of {@code -Djava.library.path}; libXQpx finds
 * libdocsight beside itself.
 */
public final class XQpxLibrary {
  static {
    System.loadLibrary("XQpx");
  }

  private XQpxLibrary() {}

  /** Does nothing beyond making sure that this class, and with it the library, is loaded. */
  public static void load() {}
}
