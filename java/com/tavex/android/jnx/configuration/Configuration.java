package com.tavex.android.jnx.configuration;

import com.tavex.android.jnx.NativeLibrary;
import java.util.ArrayList;

/** A tree of parameters, addressed by dotted keys. Failures are RuntimeExceptions. */
public final class Configuration implements AutoCloseable {
  static {
    NativeLibrary.load();
    nativeStaticInitializer();
  }

  private long m_ptr = nativeCreate();

  public static Configuration fromString(String xml) {
    Configuration configuration = new Configuration();
    try {
      configuration.nativeLoadFromString(xml);
    } catch (RuntimeException failure) {
      configuration.close();
      throw failure;
    }
    return configuration;
  }

  /**
   * The address by which other natives take this configuration. No native can tell it from the
   * address of an object of another kind: passed where another kind belongs, or kept past {@link
   * #close()}, it is undefined, and the process may end.
   */
  public long handle() {
    return m_ptr;
  }

  @Override
  public void close() {
    nativeDispose();
    m_ptr = 0;
  }

  private static native boolean nativeStaticInitializer();

  private native long nativeCreate();

  private native void nativeDispose();

  public native void nativeLoadFromFile(String fileName);

  public native void nativeLoadFromString(String xml);

  public native void nativeSaveToFile(String fileName);

  public native String nativeSaveToString();

  public native void nativeSetStringValue(String key, String value);

  public native void nativeSetBoolValue(String key, boolean value);

  /** Empty for an absent key. */
  public native String nativeGetStringValue(String key);

  public native ArrayList<String> nativeGetStringValues(String key);
}
