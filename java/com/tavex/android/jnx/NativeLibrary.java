package com.tavex.android.jnx;

/**
 * Loads libdocsight, once, for every class that declares natives. The virtual machine looks for
 * libdocsight.so in the folders of {@code -Djava.library.path}.
 */
public final class NativeLibrary {
  static {
    System.loadLibrary("docsight");
  }

  private NativeLibrary() {}

  /** Does nothing beyond making sure that this class, and with it the library, is loaded. */
  public static void load() {}
}
