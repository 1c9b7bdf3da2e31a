package com.tavex.mobile.fieldharvest;

/** The process's log and dump settings, to be changed between recognitions. */
public final class LogConfig {
  static {
    NativeLibrary.load();
  }

  private LogConfig() {}

  public static native boolean isLogEnabled();

  public static native void setLogEnabled(boolean enabled);

  public static native String getLogFile();

  /** An empty path logs to the system log. */
  public static native void setLogFile(String path);

  public static native String getDumpDir();

  /** The folder must exist; nothing is dumped while it is empty. */
  public static native void setDumpDir(String path);

  public static native boolean isEqpxDumpEnabled();

  public static native void setEqpxDumpEnabled(boolean enabled);

  public static native boolean isTesseractDumpEnabled();

  public static native void setTesseractDumpEnabled(boolean enabled);

  public static native boolean isZeplDumpEnabled();

  public static native void setZeplDumpEnabled(boolean enabled);
}
