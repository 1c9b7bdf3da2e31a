package com.tavex.android.jnx.validation;

import com.tavex.android.jnx.NativeLibrary;

/**
 * Runs the hooks of the optional Lua script "Customization.script" in the model folder. A phase
 * returns true also when the script is faulty; its errors go to the log. Configurations and
 * documents are passed as their handles: the handle of an object of another kind, or one kept past
 * its {@code close()}, is undefined here and may end the process.
 */
public final class ScriptValidationEngine implements AutoCloseable {
  static {
    NativeLibrary.load();
    nativeStaticInitializer();
  }

  private long m_ptr = nativeCreate();

  @Override
  public void close() {
    nativeDispose();
    m_ptr = 0;
  }

  private static native boolean nativeStaticInitializer();

  private native long nativeCreate();

  private native void nativeDispose();

  public native void nativeInitialize(long configuration);

  public native boolean nativePreValidateDocument(long document);

  public native boolean nativeValidateDocument(long document);

  public native boolean nativePostValidateDocument(long document);
}
